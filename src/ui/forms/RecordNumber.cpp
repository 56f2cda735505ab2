#include "ui/forms/RecordNumber.h"

#include <cmath>
#include <cstdlib>

#include "data/ValueText.h"

namespace feldwerk::forms {

double RecordNumberValue(const std::string& text) {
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
    return data::ToText(data::Value::Double(v));
}

}  // namespace feldwerk::forms
