// Prepares a demo program folder: a target and an import database of one
// small article table that differ in a known way, and a Batch.cfg rule that
// reconciles them. Refuses a folder that exists already, so a user's own
// folder is never touched.
//
//   feldwerk_demo FOLDER
//
// The import differs from the target in: the price of article 2, the letter
// case of the name of article 3, the stock of article 4 (empty in the
// target), and article 5, which the target lacks. Bemerkung differs in
// article 1 but is left out by the rule, so a batch run reconciles four
// records and article 1 keeps its Bemerkung.
#include <sqlite3.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "batch/BatchRule.h"
#include "batch/RuleFile.h"

namespace {

constexpr const char* kTable =
    "CREATE TABLE Artikel (Artikelnummer INTEGER NOT NULL, Bezeichnung VARCHAR(40), "
    "Preis CURRENCY, Bestand INTEGER, Bemerkung VARCHAR(80));";
constexpr const char* kZiel =
    "INSERT INTO Artikel VALUES (1, 'Schraube M4', 0.12, 500, 'Lager A'),"
    "(2, 'Mutter M4', 0.05, 800, NULL), (3, 'Unterlegscheibe', 0.02, 1000, NULL),"
    "(4, 'Dübel 6 mm', 0.08, NULL, NULL);";
constexpr const char* kImport =
    "INSERT INTO Artikel VALUES (1, 'Schraube M4', 0.12, 500, 'Lager B'),"
    "(2, 'Mutter M4', 0.06, 800, NULL), (3, 'UNTERLEGSCHEIBE', 0.02, 1000, NULL),"
    "(4, 'Dübel 6 mm', 0.08, 250, NULL), (5, 'Winkel 40 mm', 0.45, 120, 'neu');";

bool MakeDatabase(const std::filesystem::path& file, const std::string& rows) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK;
    char* error = nullptr;
    if (ok)
        ok = sqlite3_exec(db, (std::string(kTable) + rows).c_str(), nullptr, nullptr, &error) ==
             SQLITE_OK;
    if (!ok) std::cerr << file.string() << ": " << (error ? error : sqlite3_errmsg(db)) << '\n';
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: feldwerk_demo FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    std::error_code error;
    if (std::filesystem::exists(folder, error)) {
        std::cerr << folder.string() << " exists already; nothing is changed.\n";
        return 1;
    }
    if (!std::filesystem::create_directories(folder, error)) {
        std::cerr << folder.string() << ": " << error.message() << '\n';
        return 1;
    }
    const auto ziel = folder / "Artikel_Ziel.sqlite";
    const auto import = folder / "Artikel_Import.sqlite";
    if (!MakeDatabase(ziel, kZiel) || !MakeDatabase(import, kImport)) return 1;
    const auto rule = feldwerk::batch::ComposeRuleLine(ziel.string(), import.string(), "Artikel",
                                                       {"Artikelnummer"}, {"Bemerkung"});
    if (rule.error != feldwerk::batch::ComposeError::None ||
        !feldwerk::batch::WriteNewRuleFile(feldwerk::batch::RuleFilePath(folder), rule.line)) {
        std::cerr << folder.string() << ": the rule file cannot be written\n";
        return 1;
    }
    std::cout << "Demo folder: " << folder.string() << '\n';
    return 0;
}
