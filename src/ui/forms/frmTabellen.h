// The table window: opens the target and import connections (asking for a
// database password when one is refused), lists the target's tables, and on
// a choice opens rsZiel and rsImport on the table of that name, remembers
// both folders and hands over to the comparison window.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "app/AppContext.h"
#include "app/Dialogs.h"
#include "app/ErrorInfo.h"
#include "data/ado/Session.h"
#include "ui/forms/CheckBox.h"
#include "ui/forms/ClickableControl.h"
#include "ui/forms/Form.h"
#include "ui/forms/Label.h"
#include "ui/forms/ListBox.h"
#include "ui/forms/Navigation.h"
#include "ui/forms/frmMain.h"

namespace feldwerk::forms {

class frmTabellen : public Form {
  public:
    // The error translation: returns when the program goes on, otherwise throws
    // ProgramExit.
    using ErrorReport = std::function<void(const app::ErrorInfo&)>;

    // context, session, dialogs, main and navigation are not owned and must
    // outlive the window.
    frmTabellen(const app::AppContext& context, data::Session& session, app::Dialogs& dialogs,
                frmMain& main, Navigation& navigation, ErrorReport fehlerauswertung);

    // Loads when needed (opening the connections and listing) and shows the
    // window; a loaded window is only shown again. Throws ProgramExit after
    // an empty password answer or a fatal translated error.
    void Show();
    void Hide() { SetVisible(false); }
    // Closes record sets and connections and shows the main window.
    void Unload();
    // True when the last listing opened both databases and read the
    // catalogue to its end; false after an error the translation let the
    // program go on from, which it has already reported.
    bool Listed() const noexcept { return listed_; }

    void List1_DblClick();
    void cmdAuswahl_Click();
    void Command1_Click();  // refresh
    void Check1_Click();    // relist with or without system tables
    void Command2_Click();  // leave
    void hilfe_Click();

    Label Label1{"Label1"};
    CheckBox Check1{"Check1"};
    ListBox List1{"List1"};  // the chosen table is List1.Text()
    CommandButton cmdAuswahl{"cmdAuswahl"};
    CommandButton Command1{"Command1"};
    CommandButton Command2{"Command2"};
    MenuItem hilfe{"hilfe"};

  private:
    void Form_Load();
    void tabellenliste();
    void CloseAll();
    void CloseRecordsets();
    void Auswahl();

    const app::AppContext& context_;
    data::Session& session_;
    app::Dialogs& dialogs_;
    frmMain& main_;
    Navigation& navigation_;
    ErrorReport fehlerauswertung_;
    bool loading_ = false;
    bool listed_ = false;
};

}  // namespace feldwerk::forms
