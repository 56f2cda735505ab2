/*
 * Checks the ODBC side of the data layer: how the connect text is put together, how a PostgreSQL
 * server is opened through it, and which data source names are listed. The server tests share a
 * fixture that finds a server and makes a database per test; they are skipped when no server is
 * found. Records are changed through a Recordset and checked with psql, so the result does not
 * depend on the code under test. The data source test runs in a child process because of the
 * environment it sets.
 */
#include "data/odbc/OdbcEngine.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <optional>

#include "TempFolder.h"

#include "ErrorOf.h"
#include "PostgresServer.h"
#include "data/ado/Connection.h"
#include "data/ado/Recordset.h"
#include "data/values/ConnectionString.h"
#include "data/values/DataError.h"

namespace feldwerk::data {
namespace {

using feldwerk::testing::ErrorOf;

// An empty password leaves the text as it is, even with a PWD in it. Otherwise the old PWD goes
// and the new one is added at the end in braces, where ";" no longer separates and "}" is doubled:
// a;b}c becomes {a;b}}c}.
TEST(OdbcConnectTextTest, APasswordGivenReplacesOneInTheTextAndIsBraced) {
    struct Case {
        const char* text;
        const char* password;
        const char* expected;
    } cases[] = {
        {"odbc:DSN=lager", "", "DSN=lager"},
        {"odbc:DSN=lager;PWD=alt", "", "DSN=lager;PWD=alt"},
        {"odbc:DSN=lager;PWD=alt;UID=kemo", "neu", "DSN=lager;UID=kemo;PWD={neu}"},
        {"odbc:DSN=lager;", "a;b}c", "DSN=lager;PWD={a;b}}c}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OdbcConnectText(c.text, c.password), c.expected) << c.text;
}

class OdbcEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        server_ = testing::PostgresServer::Find(why);
        if (!server_) GTEST_SKIP() << why;
        database_ = "o_";
        // The cast matters because tolower is undefined for a negative char.
        for (char c : std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))
            database_ += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // PostgreSQL cuts names after 63 bytes. The longest name here has 63 characters with the
        // prefix and loses its last three; two tests must differ within the first 60.
        database_ = database_.substr(0, 60);
        server_->CreateDatabase(database_);
    }
    // The number Open raises with the given password, 0 when it opens.
    long OpenWith(Connection& c, const std::string& password, std::string* message = nullptr) {
        try {
            c.Open(BuildConnectionString(server_->OdbcText(database_), "", password));
        } catch (const DataError& e) {
            if (message) *message = e.Description();
            return e.Number();
        }
        return 0;
    }
    std::optional<testing::PostgresServer> server_;
    std::string database_;
};

TEST_F(OdbcEngineTest, AMissingOrWrongPasswordIsRefusedAndTheRightOneAccepted) {
    Connection c;
    std::string message;
    EXPECT_EQ(OpenWith(c, "", &message), errc::kPasswordRefused) << message;
    // The wrong password contains the right one, so the next check would notice a message that
    // quotes what was sent.
    EXPECT_EQ(OpenWith(c, "falsch-" + server_->Password(), &message), errc::kPasswordRefused);
    EXPECT_EQ(message.find(server_->Password()), std::string::npos) << message;
    EXPECT_EQ(OpenWith(c, server_->Password()), 0);
    EXPECT_EQ(c.DefaultDatabase().find(server_->Password()), std::string::npos);
    c.Close();
    // A password inside the odbc text is used when the pwd is empty.
    Connection inText;
    inText.Open(BuildConnectionString(server_->OdbcText(database_) + ";PWD=" + server_->Password(),
                                      "", ""));
    EXPECT_EQ(inText.DefaultDatabase().find(server_->Password()), std::string::npos);
}

// The rows are chosen so that the old values match one record (3), two records (2) or, after a
// change from outside, none (1).
TEST_F(OdbcEngineTest, WithoutAPrimaryKeyTheOldValuesNameTheRecordAndMustNameOnlyOne) {
    server_->Psql(database_,
                  "CREATE TABLE t (n integer, s varchar(5)); INSERT INTO t VALUES (1, 'a'), "
                  "(2, 'b'), (2, 'b'), (3, NULL);");
    Connection c;
    ASSERT_EQ(OpenWith(c, server_->Password()), 0);
    {
        Recordset rs;
        rs.Open("Select * from [t] where ((([n]) = 3));", &c);
        rs.GetFields().Item(1).SetValue(Value::Text("c"));
        rs.Update();
        // The first Update turned NULL into "c". The second must look for the old value "c";
        // searching for NULL again would find nothing.
        rs.GetFields().Item(1).SetValue(Value::Text("d"));  // the locator moved along
        rs.Update();
    }
    {
        Recordset rs;
        rs.Open("Select * from [t] where ((([n]) = 2));", &c);
        rs.GetFields().Item(1).SetValue(Value::Text("x"));
        // Two equal rows match the old values, so the update is refused. The final query shows
        // both still holding "b".
        EXPECT_EQ(ErrorOf([&] { rs.Update(); }), errc::kOdbcFailed);
        rs.CancelUpdate();
    }
    {
        Recordset rs;
        rs.Open("Select * from [t] where ((([n]) = 1));", &c);
        // Changes the row after the recordset has read it. Its old value "a" then matches no row,
        // and "z" must survive.
        server_->Psql(database_, "UPDATE t SET s = 'z' WHERE n = 1;");
        rs.GetFields().Item(1).SetValue(Value::Text("y"));
        EXPECT_EQ(ErrorOf([&] { rs.Update(); }), errc::kNoCurrentRecord);
        rs.CancelUpdate();
    }
    c.Close();
    EXPECT_EQ(server_->Psql(database_, "SELECT n, s FROM t ORDER BY n, s;"),
              "1|z\n2|b\n2|b\n3|d\n");
}

}  // namespace
}  // namespace feldwerk::data

namespace feldwerk::data {
namespace {

TEST(OdbcDataSourceNamesTest, ListsTheUsersDataSourcesButNotTheProgramsOwn) {
    testing::TempFolder dir;
    dir.Write("odbcinst.ini", "");
    dir.Write("odbc.ini", "");
    dir.Write("user.ini",
              "[ODBC Data Sources]\nlager = PostgreSQL Unicode\nKEMO-Access = x\n\n"
              "[lager]\nDriver = PostgreSQL Unicode\n\n[KEMO-Access]\nDriver = x\n\n"
              "[KEMO-Access\\Engines\\Jet]\nThreads = 3\n");
    // unixODBC reads its configuration once per process: ask in a child.
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("ODBCSYSINI", dir.Path().c_str(), 1);
        setenv("ODBCINI", dir.File("user.ini").c_str(), 1);
        const auto names = OdbcDataSourceNames();
        // _exit runs no destructors and does not return into gtest, so the child leaves the
        // parent's folder alone and runs no further tests. The exit code is its only report.
        _exit(names == std::vector<std::string>{"lager"} ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that died from a signal has no exit code and counts as a failure too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace feldwerk::data
