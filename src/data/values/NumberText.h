// Plain decimal number texts read and written without the C library's
// locale (the Qt program sets it from the environment, and a German locale
// would turn every "." into ","). Used by ValueText.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace feldwerk::data::numtext {

struct DecimalParts {
    bool negative = false;
    std::string intDigits;   // may be empty or have leading zeros
    std::string fracDigits;  // may be empty or have trailing zeros
};

// Reads an optional sign, digits and at most one "." or "," with digits; at
// least one digit in all. No blanks, no exponent, no grouping. nullopt else.
std::optional<DecimalParts> ParseDecimal(std::string_view text);

// The value times 10^scale, rounded half to even; nullopt beyond int64.
std::optional<std::int64_t> ScaledInteger(const DecimalParts& parts, int scale);

// True when the fraction holds a digit other than 0.
bool HasFraction(const DecimalParts& parts);

// The nearest double / float; nullopt when out of range.
std::optional<double> ToDouble(const DecimalParts& parts);
std::optional<float> ToFloat(const DecimalParts& parts);

// As printf "%.<precision>G" in the C locale, with `point` as decimal sign.
std::string FormatGeneral(double value, int precision, char point);

// The shortest text that reads back as the same value, with a decimal point;
// fixed notation unless that is very long, then "1E+300" style. Requires a
// finite value.
std::string FormatShortest(double value);
std::string FormatShortest(float value);

// The shortest text in fixed notation that reads back as the same value,
// however long ("0.00000000000000005551115123125783"). Requires a finite value.
std::string FormatShortestFixed(double value);

// An integer scaled by 10^scale written out exactly, trailing fraction zeros
// removed: (125000, 4, ',') gives "12,5".
std::string ScaledText(std::int64_t scaled, int scale, char point);

// "-0012.500" -> "-12.5", "+.5" -> "0.5", "-0" -> "0": the one text of a
// decimal number. nullopt unless the text is an optional sign, digits and at
// most one "." with a digit somewhere.
std::optional<std::string> CanonicalDecimal(std::string_view s);

}  // namespace feldwerk::data::numtext
