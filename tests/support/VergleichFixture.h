// A comparison window on a small pair of SQLite tables: the target and the
// import file are made from scripts, both record sets opened on the table as
// the table window opens them, and every message answered from a script.
#pragma once

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RecordingNavigation.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "app/CommittingDialogs.h"
#include "report/ReportSink.h"
#include "ui/forms/frmVergleich.h"

namespace feldwerk::testing {

inline constexpr const char* kGuid1 = "{11111111-1111-1111-1111-111111111111}";
inline constexpr const char* kGuid2 = "{22222222-2222-2222-2222-222222222222}";

// The usual pair: Nr is the auto-number field, Id a GUID, Notiz a memo, Bild a
// long binary field. Import record 1 differs from target record 1 in the case
// of Name and in the content (not the size) of Bild; import record 2 has no
// Menge; import record 3 has no target record.
inline const char* kTable =
    "CREATE TABLE T (Nr INTEGER PRIMARY KEY, Name VARCHAR(20), Menge INTEGER, Id GUID, "
    "Notiz MEMO, Bild BLOB, Aktiv BIT);";
inline std::string ZielRows() {
    return std::string("INSERT INTO T VALUES (1, 'abc', 5, '") + kGuid1 +
           "', 'n', x'010203', 1), (2, 'Meier', 7, '" + kGuid2 +
           "', NULL, NULL, 0), (4, 'vier', 4, NULL, NULL, NULL, 0);";
}
inline std::string ImportRows() {
    return std::string("INSERT INTO T VALUES (1, 'ABC', 5, '") + kGuid1 +
           "', 'n', x'090909', 1), (2, 'Meier', NULL, '" + kGuid2 +
           "', NULL, NULL, 0), (3, 'neu', 3, NULL, NULL, NULL, 1);";
}

struct RecordedLine {
    std::string satz, feld;
    int type;
    data::Value ziel, import;
};

class RecordingSink : public report::ReportSink {
  public:
    void Abweichung(const std::string& satz, const std::string& feldname, int adoType,
                    const data::Value& ziel, const data::Value& import) override {
        lines.push_back({satz, feldname, adoType, ziel, import});
    }
    void Fehlsatz(const std::string& satz) override { missing.push_back(satz); }
    std::vector<RecordedLine> lines;
    std::vector<std::string> missing;
};

class VergleichFixture {
  public:
    // Builds both files and opens the record sets on table; the window is
    // created by Make().
    void Build(const std::string& zielScript, const std::string& importScript,
               const std::string& table = "T") {
        RunSql(dir.File("ziel.sqlite"), zielScript);
        RunSql(dir.File("import.sqlite"), importScript);
        OpenBoth(table);
    }
    // Both files start as copies of the shared sample shop, changed by the
    // scripts. False when the sample is absent.
    bool BuildFromChinook(const std::string& zielScript, const std::string& importScript,
                          const std::string& table) {
        const std::filesystem::path sample =
            std::filesystem::path(FELDWERK_SHARED_DATA) / "chinook" / "Chinook_Sqlite.sqlite";
        if (!std::filesystem::is_regular_file(sample)) return false;
        for (const char* name : {"ziel.sqlite", "import.sqlite"}) {
            std::filesystem::copy_file(sample, dir.File(name));
            std::filesystem::permissions(dir.File(name), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write);
        }
        Build(zielScript, importScript, table);
        return true;
    }
    // Opens both connections and the record sets on table of the two files.
    void OpenBoth(const std::string& table) {
        navigation.tableName = table;
        context.programFolder = dir.Path();
        OpenFile(session.conZiel, dir.File("ziel.sqlite"));
        OpenFile(session.conImport, dir.File("import.sqlite"));
        session.rsZiel.Open("[" + table + "]", &session.conZiel, data::kOpenDynamic,
                            data::kLockOptimistic, -1);
        session.rsImport.Open("[" + table + "]", &session.conImport, data::kOpenDynamic,
                              data::kLockOptimistic, -1);
    }
    void BuildUsual() {
        Build(std::string(kTable) + ZielRows(), std::string(kTable) + ImportRows());
    }

    forms::frmVergleich& Make(int screenHeight = 11520) { return MakeWith(dialogs, screenHeight); }
    // The window as the program builds it: what it wrote is committed before
    // each message (the messages still reach dialogs).
    forms::frmVergleich& MakeCommitting() {
        committing = std::make_unique<app::CommittingDialogs>(dialogs, session);
        return MakeWith(*committing, 11520);
    }
    forms::frmVergleich& MakeWith(app::Dialogs& through, int screenHeight) {
        form = std::make_unique<forms::frmVergleich>(
            forms::VergleichInputs{session, context, through, navigation, 15360, screenHeight});
        return *form;
    }

    TempFolder dir;
    app::AppContext context;
    data::Session session;
    forms::ScriptedDialogs dialogs;
    std::unique_ptr<app::CommittingDialogs> committing;
    RecordingSink sink;
    RecordingNavigation navigation;
    int& tablesShown = navigation.tablesShown;
    int& reportsShown = navigation.reportsShown;
    std::vector<std::filesystem::path>& helpOpened = navigation.helpShown;
    std::unique_ptr<forms::frmVergleich> form;
};

}  // namespace feldwerk::testing
