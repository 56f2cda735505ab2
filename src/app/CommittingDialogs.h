// Commits what the two connections have written before any message or prompt
// is shown, so that a user who walks away from a question never holds records
// back from the file or keeps it locked against other programs.
#pragma once

#include "app/Dialogs.h"
#include "data/ado/Session.h"

namespace feldwerk::app {

// Commits the open connections of the session, the target's first, each
// whether or not the other's commit failed. A commit that fails rolls its
// group back and counts its records as lost (Connection::Tally); the first
// such failure is thrown as DataError once both have been tried.
void CommitConnections(data::Session& session);

// CommitConnections, where a failure is left to the run that wrote the
// records, which reports it at its next record or its end. Never throws.
void CommitSession(data::Session& session) noexcept;

class CommittingDialogs : public Dialogs {
  public:
    // Neither is owned; both must outlive this object.
    CommittingDialogs(Dialogs& inner, data::Session& session) : inner_(inner), session_(session) {}

    int MsgBox(std::string_view prompt, int style, std::string_view title) override;
    int MsgBoxAt(std::string_view prompt, int style, std::string_view title, int x, int y) override;
    std::string InputBox(std::string_view prompt, std::string_view title, bool masked) override;
    int ChooseItem(std::string_view prompt, std::string_view title,
                   const std::vector<std::string>& items) override;
    void DoEvents() override { inner_.DoEvents(); }
    void SetMousePointer(int pointer) override { inner_.SetMousePointer(pointer); }

  private:
    Dialogs& inner_;
    data::Session& session_;
};

}  // namespace feldwerk::app
