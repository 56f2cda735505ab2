// The private PostgreSQL server the CTest fixture started (see
// postgres/cluster.sh): its settings, a fresh database per test, and psql
// for setting up and checking outside the data layer.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace feldwerk::testing {

class PostgresServer {
  public:
    // The running server, or nullopt with the reason when the fixture has
    // none (server programs not installed). Points the ODBC driver manager
    // at the fixture's own configuration.
    static std::optional<PostgresServer> Find(std::string& whyNot) {
        std::string state = std::string(FELDWERK_BINARY_DIR) + "/postgres-fixture";
        std::ifstream in(state + "/fixture.env");
        std::map<std::string, std::string> env;
        for (std::string line; std::getline(in, line);) {
            auto eq = line.find('=');
            if (eq != std::string::npos) env[line.substr(0, eq)] = line.substr(eq + 1);
        }
        if (!env.count("FELDWERK_PG_PORT")) {
            whyNot =
                "no PostgreSQL server (the programs under /usr/lib/postgresql or the "
                "PostgreSQL ODBC driver are not installed)";
            return std::nullopt;
        }
        setenv("ODBCSYSINI", (state + "/odbc").c_str(), 1);
        setenv("ODBCINI", (state + "/odbc/odbc-user.ini").c_str(), 1);
        PostgresServer s;
        s.bin_ = env["FELDWERK_PG_BIN"];
        s.socket_ = env["FELDWERK_PG_SOCKET"];
        s.port_ = env["FELDWERK_PG_PORT"];
        s.user_ = env["FELDWERK_PG_USER"];
        s.password_ = env["FELDWERK_PG_PASSWORD"];
        return s;
    }

    const std::string& Password() const noexcept { return password_; }
    const std::string& Port() const noexcept { return port_; }
    const std::string& User() const noexcept { return user_; }

    // Creates an empty database owned by the test role (dropped first when it exists).
    void CreateDatabase(const std::string& name) const {
        Psql("postgres", "DROP DATABASE IF EXISTS \"" + name + "\";");
        Psql("postgres", "CREATE DATABASE \"" + name + "\" OWNER " + user_ + ";");
    }

    // Runs SQL as the test role's owner of database; returns psql's unaligned
    // output. Throws when psql fails.
    std::string Psql(const std::string& database, const std::string& sql) const {
        std::string command = "'" + bin_ + "/psql' -X -q -A -t -v ON_ERROR_STOP=1 -h '" + socket_ +
                              "' -p " + port_ + " -U feldwerk_admin -d '" + database +
                              "' 2>&1 <<'FELDWERK_SQL'\nSET ROLE " + user_ + ";\n" + sql +
                              "\nFELDWERK_SQL";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) throw std::runtime_error("psql cannot start");
        std::string out;
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        if (pclose(pipe) != 0) throw std::runtime_error("psql failed: " + out);
        return out;
    }

    // The "odbc:" text of a database of the server, without a password.
    std::string OdbcText(const std::string& database) const {
        return "odbc:Driver=PostgreSQL Unicode;Server=127.0.0.1;Port=" + port_ +
               ";Database=" + database + ";UID=" + user_;
    }

  private:
    std::string bin_, socket_, port_, user_, password_;
};

}  // namespace feldwerk::testing
