/*
 * Turns the batch rule file into a list of split rules and puts new rule lines into it. Reading
 * decodes the whole file to UTF-8, cuts it into lines and hands each rule line to the parser, so a
 * malformed one stays in the list with its error. Writing takes a finished line and does not check
 * it. Appending first reads the existing bytes, because their encoding decides how the new line is
 * stored.
 */
#include "batch/RuleFile.h"

#include <fstream>
#include <system_error>

#include "app/TextDecoding.h"
#include "app/TextEncoding.h"
#include "app/TextFileReader.h"
#include "data/values/AsciiText.h"

namespace feldwerk::batch {
// Every entry starts with "#", so ReadRuleFile skips the whole block. Neighbouring literals
// without a comma between them form one entry; the two example lines rely on that to keep the
// count at 31.
const std::array<std::string_view, 31> kRuleFileComment{
    "# Diese Datei dient zur Verarbeitung im Batch-Modus;",
    "# dabei müssen die Argumente Zieldatenbank, Importdatenbank und Tabellenname getrennt",
    "# durch einen * angegeben werden! Zusätzlich sind die relevanten Keyfelder über # getrennt",
    "# einzugeben!",
    "#",
    "# Beispiel: c:\\Programme\\KEMO-Feldwerk\\Artikelstamm 1 "
    "Acc2000.mdb*c:\\Programme\\KEMO-Feldwerk\\Artikelstamm 2 Acc2000.mdb*Firmenprofile#Satz",
    "#",
    "# neu ab Version 1.84:",
    "# Wenn Sie Felder innerhalb einer Tabelle nicht abgleichen wollen, so sind diese",
    "# Feldnamen nach den relevanten Keyfeldern innerhalb dieser Datei mit einem § Zeichen",
    "# nacheinander einzutragen!",
    "#",
    "# Beispiel: c:\\Programme\\KEMO-Feldwerk\\Artikelstamm 1 "
    "Acc2000.mdb*c:\\Programme\\KEMO-Feldwerk\\Artikelstamm 2 "
    "Acc2000.mdb*Firmenprofile#Satz§Umsatz",
    "#",
    "# Am Zeilenbeginn darf dabei in dieser Datei das Zeichen # nicht vorkommen,",
    "# solche Sätze werden bei der Verarbeitung übergangen!",
    "#",
    "# Es können auch mehrere Einträge vorgenommen werden, welche dann in der Reihenfolge",
    "# des Eintrages abgearbeitet werden.",
    "# Achtung: Die Abarbeitung erfolgt dann im Modus automatischer Abgleich, d.h.",
    "# Sie können nicht nur einzelne Sätze abgleichen! Es wird immer die gesamte Tabelle",
    "# abgeglichen! Sichern Sie vorher unbedingt Ihre Datentabellen!",
    "#",
    "# Nachfolgend ein Beispiel für aufeinanderfolgenden Vergleich in beiden Richtungen",
    "# der gleichen Tabelle (wechselseitiger Datenabgleich), wobei das Feld Umsatz nicht",
    "# abgeglichen werden soll",
    "#",
    "# Wichtig: Tragen Sie Keyfeldnamen und evtl. nicht abzugleichende Feldnamen",
    "#          in der Reihenfolge ein, wie Sie auch in der abzugleichende Tabelle",
    "#          stehen!!",
    "#",
};

std::filesystem::path RuleFilePath(const std::filesystem::path& programFolder) {
    return programFolder / kRuleFileName;
}

std::optional<std::vector<RuleFileEntry>> ReadRuleFile(const std::filesystem::path& path,
                                                       app::FileReadFailure* failure) {
    const auto bytes = app::ReadRegularFile(path, app::kRuleFileLimit, failure);
    if (!bytes) return std::nullopt;
    std::vector<RuleFileEntry> entries;
    int lineNumber = 0;
    for (auto& line : app::SplitLines(app::DecodeFileText(*bytes))) {
        // Counted before the skip, so the number matches the file: a rule after two comment lines
        // gets 3.
        ++lineNumber;
        if (ClassifyLine(line) != LineKind::Rule) continue;
        RuleLineResult parsed = ParseRuleLine(line);
        // The parsed rule owns its strings, so moving the line after parsing leaves it intact.
        entries.push_back({lineNumber, std::move(line), std::move(parsed)});
    }
    return entries;
}

bool WriteNewRuleFile(const std::filesystem::path& path, std::string_view ruleLine) {
    std::vector<std::string> lines(kRuleFileComment.begin(), kRuleFileComment.end());
    lines.emplace_back(ruleLine);
    return app::WriteTextFile(path, lines);
}

bool AppendRuleLine(const std::filesystem::path& path, std::string_view ruleLine) {
    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    std::string old;
    if (exists) {
        auto bytes = app::ReadRegularFile(path, app::kRuleFileLimit);
        if (!bytes) return false;
        old = std::move(*bytes);
    }
    const std::string encodedRule = app::EncodeForFile(ruleLine);
    // A rule that stays UTF-8 although it is not plain ASCII needs UTF-8.
    const bool ruleNeedsUtf8 = !data::IsAscii(ruleLine) && encodedRule == ruleLine;
    // A pure ASCII file sets neither flag, since it fits both encodings.
    const bool oldIsUtf8 = !data::IsAscii(old) && app::IsValidUtf8(old);
    const bool oldIsWindows1252 = !data::IsAscii(old) && !oldIsUtf8;
    // UTF-8 bytes added to Windows-1252 text would leave a file that is not valid UTF-8 as a
    // whole, so the old lines are decoded and written again together with the rule.
    if (ruleNeedsUtf8 && oldIsWindows1252) {
        auto lines = app::SplitLines(app::DecodeFileText(old));
        lines.emplace_back(ruleLine);
        return app::WriteTextFile(path, lines);
    }
    std::string tail;
    if (!old.empty() && old.back() != '\n' && old.back() != '\r') tail += "\r\n";
    // "§" goes into a UTF-8 file as C2 A7, but into an ASCII or Windows-1252 one as A7 if the
    // whole rule fits that encoding.
    tail += oldIsUtf8 ? std::string(ruleLine) : encodedRule;
    tail += "\r\n";
    // Binary mode keeps the CR LF in tail from becoming CR CR LF on Windows.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) return false;
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    // Closing flushes the buffer, so a failed write may show only now; the result is taken
    // afterwards.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace feldwerk::batch
