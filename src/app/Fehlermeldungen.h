// Error translation: turns a pending database or run-time error into a
// message the user can act on, and in most cases ends the program.
#pragma once

#include <functional>
#include <string>

#include "app/AppContext.h"
#include "app/Dialogs.h"
#include "app/ErrorInfo.h"
#include "data/ado/Session.h"
#include "data/values/DataError.h"

namespace feldwerk::app {

// The pending error of a DataError.
ErrorInfo FromDataError(const data::DataError& error);

// The number as the number-to-text conversion writes it: a leading blank for
// a number that is not negative.
std::string NumberWithSign(long number);

class Fehlermeldungen {
  public:
    // mainCaption gives the main window's caption, the title of the messages.
    // unloadWindowsButFirst unloads the loaded windows, the most recently
    // loaded first, until only the first is left (their unload handling runs).
    // session.Befehlszeile not empty means a batch run. dialogs, context and
    // session are not owned and must outlive this object.
    Fehlermeldungen(Dialogs& dialogs, const AppContext& context, const data::Session& session,
                    std::function<std::string()> mainCaption,
                    std::function<void()> unloadWindowsButFirst);

    // Reports the error. Returns only when JetFehler.txt names its number (the
    // program goes on); otherwise throws ProgramExit(kExitFatal) after the
    // messages: the fixed translation, the two provider hints, or the general
    // report, then the batch hint or "Programm wird beendet!".
    void Fehlerauswertung(const ErrorInfo& pending);

  private:
    [[noreturn]] void CommonEnding();
    std::string Caption() const;

    Dialogs& dialogs_;
    const AppContext& context_;
    const data::Session& session_;
    std::function<std::string()> mainCaption_;
    std::function<void()> unloadWindowsButFirst_;
};

}  // namespace feldwerk::app
