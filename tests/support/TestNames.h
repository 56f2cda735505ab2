// Test names built from a case's text: CTest wants them plain.
#pragma once

#include <string>
#include <string_view>

namespace feldwerk::testnames {

// The first 60 bytes of s with letters, digits, blanks, "." and "-" kept,
// "=", "<" and ">" spelt out and every other byte "_".
inline std::string Plain(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 60)) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '-';
        out += keep ? std::string(1, c) : c == '=' ? "eq" : c == '<' ? "lt" : c == '>' ? "gt" : "_";
    }
    if (!out.empty() && out.back() == ' ') out.back() = '_';
    return out;
}

}  // namespace feldwerk::testnames
