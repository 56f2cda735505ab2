/*
 * Checks that records released to a session are committed to the database file by the time a
 * dialog call returns. A second, read-only SQLite connection counts the rows after each call,
 * because another connection sees committed rows only. The session keeps its own connection open
 * throughout, so closing it cannot be what writes them.
 */
#include "app/CommittingDialogs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "ScriptedDialogs.h"
#include "TempFolder.h"
#include "data/values/ConnectionString.h"

namespace feldwerk::app {
namespace {

// The number of rows another connection sees in t.
int RowsSeenElsewhere(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &s, nullptr);
    // A failed open or query gives -1, which cannot pass for the 0 of an empty table.
    int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return n;
}

TEST(CommittingDialogsTest, ReleasedRecordsReachTheFileBeforeAnyQuestionIsShown) {
    testing::TempFolder dir;
    const std::string file = (dir.Path() / "ziel.sqlite").string();
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE t (n INTEGER)", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    data::Session session;
    session.conZiel.SetConnectionString(data::BuildConnectionString(file, dir.Path().string(), ""));
    session.conZiel.Open();
    session.rsZiel.Open("[t]", &session.conZiel);

    forms::ScriptedDialogs script;
    CommittingDialogs dialogs(script, session);
    using Show = std::function<void()>;
    const Show shows[] = {
        [&] { dialogs.MsgBox("Frage", 4, "T"); },
        [&] { dialogs.MsgBoxAt("Frage", 65795, "T", 5, 90); },
        [&] { dialogs.InputBox("Passwort", "T", true); },
    };
    // Serves as the stored value and then as the row count: the rounds write 0, 1, 2 and must see
    // 1, 2, 3.
    int expected = 0;
    for (const auto& show : shows) {
        session.conZiel.BeginRecord();
        session.rsZiel.AddNew();
        session.rsZiel.GetFields().Item(0).SetValue(data::Value::Int32(expected));
        session.rsZiel.Update();
        session.conZiel.ReleaseRecord();
        ++expected;
        show();
        EXPECT_EQ(RowsSeenElsewhere(file), expected);
    }
    // Each call must also reach the wrapped dialogs, not just commit.
    EXPECT_EQ(script.calls.size(), 3u);
}

}  // namespace
}  // namespace feldwerk::app
