/*
 * Looks up an error number in a text file of "number;meaning" lines. The file is read whole,
 * decoded to UTF-8 and split, then searched from the top until a line's number matches.
 */
#include "app/JetFehlerTable.h"

#include <charconv>

#include "app/TextDecoding.h"
#include "app/TextFileReader.h"

namespace feldwerk::app {

std::optional<long> ParseErrorNumber(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    // The first search found a character that is not blank, so the last one exists too and the
    // length is at least 1.
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    // std::from_chars accepts a minus sign but no plus sign.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The number must fill the whole text: "3050x" is rejected and not read as 3050.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return number;
}

std::optional<std::string> LookUpJetFehler(const std::filesystem::path& file, long number) {
    const auto bytes = ReadRegularFile(file, kDeliveredFileLimit);
    if (!bytes) return std::nullopt;
    for (const auto& line : SplitLines(DecodeFileText(*bytes))) {
        const auto separator = line.find(';');
        if (separator == std::string::npos) continue;
        // A line without a valid number yields nullopt, which never equals number, so headings are
        // skipped.
        if (ParseErrorNumber(std::string_view(line).substr(0, separator)) == number) {
            // Only the first ";" separates: "3050;a;b" gives "a;b".
            return line.substr(separator + 1);
        }
    }
    return std::nullopt;
}

}  // namespace feldwerk::app
