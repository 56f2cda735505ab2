#include "ui/forms/RecordNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "data/values/ValueText.h"

namespace feldwerk::forms {

double RecordNumberValue(const std::string& text) {
    // The box counts up once per record: plain digits need no general parse.
    if (!text.empty() && text.size() <= 15) {
        std::int64_t n = 0;
        std::size_t i = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            n = n * 10 + (text[i] - '0');
        }
        if (i == text.size()) return static_cast<double>(n);
    }
    std::string t = text;
    for (char& c : t) {
        if (c == ',') c = '.';
    }
    const auto first = t.find_first_not_of(' ');
    if (first == std::string::npos) return 0;
    const char* begin = t.c_str() + first;
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    if (end == begin) return 0;
    while (*end == ' ') ++end;
    if (*end != '\0' || !std::isfinite(v)) return 0;
    // strtod also reads hexadecimal and exponents, which a record number never has.
    for (const char* p = begin; p != end; ++p) {
        if (*p == 'x' || *p == 'X' || *p == 'e' || *p == 'E') return 0;
    }
    return v;
}

std::string RecordNumberText(double v) {
    // Whole numbers below 10^15 show as their digits in the general format too.
    if (v >= 1 && v < 1e15 && v == std::floor(v)) {
        return std::to_string(static_cast<std::int64_t>(v));
    }
    return data::ToText(data::Value::Double(v));
}

std::string NextRecordNumberText(const std::string& text) {
    // Up to 14 digits without a leading zero: the next number is below 10^15
    // and shows as its digits, which a carry through the nines gives.
    const bool digits =
        !text.empty() && text.size() <= 14 && text[0] != '0' &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) return RecordNumberText(RecordNumberValue(text) + 1);
    std::string next = text;
    std::size_t i = next.size();
    while (i > 0 && next[i - 1] == '9') next[--i] = '0';
    if (i == 0) {
        next.insert(next.begin(), '1');
    } else {
        ++next[i - 1];
    }
    return next;
}

}  // namespace feldwerk::forms
