/*
 * Writes and reads database connection strings as flat text with parts separated by semicolons.
 * Building and parsing share one brace convention: the writer wraps a value that would otherwise
 * be cut or trimmed, and the parser undoes the wrapping, so the two must change together. The
 * parser walks the text once from left to right and calls itself on the value of one nesting key.
 * The functions share no state and can be called in any order.
 */
#include "data/values/ConnectionString.h"

#include <algorithm>

#include "data/values/AsciiText.h"

namespace feldwerk::data {
namespace {

// The empty check comes first because front() and back() require at least one character. An outer
// blank needs braces because the parser skips blanks before an unbraced value.
bool NeedsBraces(std::string_view v) {
    if (v.empty()) return false;
    if (v.front() == ' ' || v.back() == ' ') return true;
    return v.find_first_of(";{}") != std::string_view::npos;
}

std::string Trim(std::string_view s) {
    auto b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

}  // namespace

std::string QuoteConnectionValue(std::string_view value) {
    if (!NeedsBraces(value)) return std::string(value);
    // Only "}" is doubled, since inside braces it is the one character the parser treats
    // specially: a}b becomes {a}}b}.
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    out += '}';
    return out;
}

std::string BuildConnectionString(std::string_view databasePath, std::string_view folder,
                                  std::string_view password) {
    std::string s =
        "Provider=MSDASQL.1;Persist Security Info=False;Mode=ReadWrite;Extended "
        "Properties=DSN=KEMO-Access;DBQ=";
    s += QuoteConnectionValue(databasePath);
    s += ";DefaultDir=";
    s += QuoteConnectionValue(folder);
    s += ";DriverId=281;FIL=MS Access;MaxBufferSize=2048;PageTimeout=5;UID=admin;pwd=";
    s += QuoteConnectionValue(password);
    s += ';';
    return s;
}

ConnectionStringParts ParseConnectionString(std::string_view text) {
    ConnectionStringParts parts;
    std::size_t i = 0;
    while (i < text.size()) {
        auto eq = text.find('=', i);
        auto semi = text.find(';', i);
        // A semicolon before the next "=" means the current piece has no key. In "abc;DSN=x" the
        // semicolon is at 3 and the "=" at 7, so reading resumes at 4.
        if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
            // A piece without "=" carries no value; skip it.
            if (semi == std::string_view::npos) break;
            i = semi + 1;
            continue;
        }
        std::string key = Trim(text.substr(i, eq - i));
        std::size_t j = eq + 1;
        while (j < text.size() && text[j] == ' ') ++j;
        std::string value;
        if (j < text.size() && text[j] == '{') {
            ++j;
            while (j < text.size()) {
                // A doubled "}" yields one and reading goes on; a single one closes the value.
                // Without a closing brace, the value runs to the end of the text.
                if (text[j] == '}') {
                    if (j + 1 < text.size() && text[j + 1] == '}') {
                        value += '}';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text[j++];
            }
            // Text between the closing brace and the next semicolon is dropped.
            auto next = text.find(';', j);
            i = next == std::string_view::npos ? text.size() : next + 1;
        } else {
            auto next = text.find(';', j);
            auto end = next == std::string_view::npos ? text.size() : next;
            value = std::string(text.substr(j, end - j));
            i = next == std::string_view::npos ? text.size() : next + 1;
        }
        // "Extended Properties=DSN=..." nests one level: its value names the DSN.
        if (EqualIgnoringAsciiCase(key, "Extended Properties")) {
            // The recursion ends because the value is shorter than the text it came from. An empty
            // inner DSN leaves one found earlier in place.
            auto inner = ParseConnectionString(value);
            if (!inner.dsn.empty()) parts.dsn = inner.dsn;
            parts.rest.emplace_back(std::move(key), std::move(value));
        } else if (EqualIgnoringAsciiCase(key, "DSN")) {
            parts.dsn = std::move(value);
        } else if (EqualIgnoringAsciiCase(key, "DBQ")) {
            parts.dbq = std::move(value);
        } else if (EqualIgnoringAsciiCase(key, "DefaultDir")) {
            parts.defaultDir = std::move(value);
        } else if (EqualIgnoringAsciiCase(key, "pwd")) {
            parts.pwd = std::move(value);
        } else if (EqualIgnoringAsciiCase(key, "Mode")) {
            parts.mode = std::move(value);
        } else if (!key.empty()) {
            // Repeated keys are all kept here, whereas for the named fields the last one wins.
            parts.rest.emplace_back(std::move(key), std::move(value));
        }
    }
    return parts;
}

std::string OdbcTextWithoutPassword(std::string_view databaseText) {
    constexpr std::string_view kPrefix = "odbc:";
    if (!databaseText.starts_with(kPrefix)) return std::string(databaseText);
    std::string_view odbc = databaseText.substr(kPrefix.size());
    std::string out(kPrefix);
    std::size_t i = 0;
    bool first = true;
    while (i < odbc.size()) {
        // A braced value may hold ";"; the piece ends at the first ";" outside braces.
        std::size_t end = i;
        bool braced = false;
        while (end < odbc.size() && (braced || odbc[end] != ';')) {
            if (odbc[end] == '{')
                braced = true;
            else if (odbc[end] == '}')
                braced = false;
            ++end;
        }
        std::string_view piece = odbc.substr(i, end - i);
        auto eq = piece.find('=');
        std::string key;
        for (char c : piece.substr(0, eq == std::string_view::npos ? 0 : eq)) {
            // Blanks are dropped and letters lowered for the comparison only; the piece itself is
            // copied with its spelling intact.
            if (c != ' ') key += AsciiLower(c);
        }
        if (key != "pwd" && key != "password" && !piece.empty()) {
            // The separator goes before a kept piece, so dropping one leaves no stray semicolon:
            // "odbc:DSN=x;PWD=y;" becomes "odbc:DSN=x".
            if (!first) out += ';';
            out += piece;
            first = false;
        }
        i = end + 1;
    }
    return out;
}

// A file directly under the root, such as "/a.mdb", gives the same empty result as a path without
// a slash.
std::string FolderOf(std::string_view path) {
    auto p = path.rfind('/');
    return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p));
}

}  // namespace feldwerk::data
