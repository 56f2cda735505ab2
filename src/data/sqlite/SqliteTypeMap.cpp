/*
 * Turns a column's declared type text into a FieldInfo with type code, size and attributes. The
 * text is split into upper-case words and a size, and the words are searched for the names of a
 * fixed table, row by row. A declaration that matches no row falls back to a substring test
 * modelled on SQLite's affinity rules. A row id alias skips all of this, since its description is
 * fixed.
 */
#include "data/sqlite/SqliteTypeMap.h"

#include <cctype>
#include <string>
#include <vector>

namespace feldwerk::data {
namespace {

// Names must be upper case, with single blanks between words, because they are compared with the
// output of Words. A type of 0 would read as "no match" in MapSqliteColumn.
struct TypeRow {
    std::vector<std::string_view> names;
    int type;
};

// Order matters: the first row with a matching name wins.
const std::vector<TypeRow>& TypeRows() {
    static const std::vector<TypeRow> rows{
        {{"GUID", "UNIQUEIDENTIFIER"}, adtype::kGuid},
        {{"BIT", "BOOL", "BOOLEAN", "YESNO", "LOGICAL"}, adtype::kBoolean},
        {{"BYTE", "TINYINT"}, adtype::kUnsignedTinyInt},
        {{"SMALLINT", "SHORT"}, adtype::kSmallInt},
        {{"INTEGER", "INT", "LONG"}, adtype::kInteger},
        {{"BIGINT"}, adtype::kBigInt},
        {{"SINGLE"}, adtype::kSingle},
        {{"REAL", "DOUBLE", "DOUBLE PRECISION", "FLOAT"}, adtype::kDouble},
        {{"CURRENCY", "MONEY"}, adtype::kCurrency},
        {{"DECIMAL", "NUMERIC"}, adtype::kNumeric},
        {{"DATETIME", "DATE", "TIMESTAMP"}, adtype::kDBTimeStamp},
        {{"VARCHAR", "NVARCHAR", "CHAR", "NCHAR", "CHARACTER", "TEXT"}, adtype::kVarChar},
        {{"MEMO", "LONGTEXT", "LONGCHAR", "CLOB"}, adtype::kLongVarChar},
        {{"BLOB", "LONGBINARY", "OLEOBJECT", "IMAGE"}, adtype::kLongVarBinary},
        {{"BINARY", "VARBINARY"}, adtype::kVarBinary},
    };
    return rows;
}

// Upper-case words of a declared type, with "(n)" and "(p,s)" cut out; the
// first number inside parentheses is returned in size.
std::vector<std::string> Words(std::string_view decl, long& size) {
    std::vector<std::string> words;
    std::string cur;
    size = 0;
    bool inParen = false, sizeTaken = false;
    std::string number;
    for (char ch : decl) {
        auto c = static_cast<unsigned char>(ch);
        if (inParen) {
            if (ch == ')') {
                inParen = false;
                // Nine digits are at most 999999999, which fits even a 32-bit long, so std::stol
                // cannot throw for an overlong number.
                if (!sizeTaken && !number.empty()) size = std::stol(number.substr(0, 9));
                sizeTaken = true;
            } else if (std::isdigit(c) && !sizeTaken) {
                number += ch;
            } else if (ch == ',') {
                if (!number.empty()) size = std::stol(number.substr(0, 9));
                sizeTaken = true;
            }
            continue;
        }
        if (std::isalnum(c) || ch == '_') {
            cur += static_cast<char>(std::toupper(c));
            continue;
        }
        // A moved-from string has an unspecified value, hence the clear before the next word is
        // collected.
        if (!cur.empty()) words.push_back(std::move(cur));
        cur.clear();
        if (ch == '(') {
            inParen = true;
            number.clear();
        }
    }
    // Stores a word that runs to the end of the text. After an unclosed parenthesis cur is already
    // empty, and a number not followed by a comma is dropped.
    if (!cur.empty()) words.push_back(std::move(cur));
    return words;
}

// Whole words are compared, so "INT" does not match POINT. A phrase such as "DOUBLE PRECISION"
// needs both words next to each other and in that order.
bool ContainsPhrase(const std::vector<std::string>& words, std::string_view phrase) {
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i <= phrase.size()) {
        auto sp = phrase.find(' ', i);
        if (sp == std::string_view::npos) sp = phrase.size();
        parts.push_back(phrase.substr(i, sp - i));
        i = sp + 1;
    }
    // Written as a sum because words.size() - parts.size() would wrap around when the phrase is
    // longer than the declaration.
    for (std::size_t w = 0; w + parts.size() <= words.size(); ++w) {
        bool all = true;
        for (std::size_t p = 0; p < parts.size() && all; ++p) all = words[w + p] == parts[p];
        if (all) return true;
    }
    return false;
}

// The order of the tests decides when several substrings occur: a text holding both INT and CHAR
// is an integer. Parentheses are not removed here.
int AffinityType(std::string_view decl) {
    std::string up;
    for (char c : decl) up += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (up.find("INT") != std::string::npos) return adtype::kInteger;
    if (up.find("CHAR") != std::string::npos || up.find("CLOB") != std::string::npos ||
        up.find("TEXT") != std::string::npos) {
        return adtype::kVarChar;
    }
    // A column declared without a type, or with blanks only, is treated like a BLOB.
    if (up.find("BLOB") != std::string::npos || up.find_first_not_of(' ') == std::string::npos) {
        return adtype::kLongVarBinary;
    }
    if (up.find("REAL") != std::string::npos || up.find("FLOA") != std::string::npos ||
        up.find("DOUB") != std::string::npos) {
        return adtype::kDouble;
    }
    return adtype::kNumeric;
}

}  // namespace

FieldInfo MapSqliteColumn(std::string_view name, std::string_view declaredType, bool notNull,
                          bool rowIdAlias) {
    FieldInfo f;
    f.name = std::string(name);
    // Neither the declared type nor notNull is consulted here. The field gets kFixed alone, so it
    // is marked neither updatable nor nullable.
    if (rowIdAlias) {
        f.type = adtype::kInteger;
        f.attributes = adattr::kFixed;
        f.definedSize = 4;
        f.autoNumber = true;
        return f;
    }
    long size = 0;
    auto words = Words(declaredType, size);
    int type = 0;
    for (const auto& row : TypeRows()) {
        for (auto n : row.names) {
            if (ContainsPhrase(words, n)) {
                type = row.type;
                break;
            }
        }
        if (type != 0) break;
    }
    // "VARCHAR2(30)" arrives here, as VARCHAR2 is no name in the table. Its CHAR makes it
    // kVarChar, and the 30 found by Words still becomes the defined size.
    if (type == 0) type = AffinityType(declaredType);
    f.type = type;
    long attr = adattr::kUpdatable;
    // Only kVarChar and kVarBinary take the declared size, which is 0 when none was given. Long
    // types get no size here, and the rest take theirs from the type, so the 10 of "DECIMAL(10,2)"
    // is not used.
    switch (type) {
        case adtype::kVarChar:
            f.definedSize = size;
            break;
        case adtype::kLongVarChar:
        case adtype::kLongVarBinary:
            attr |= adattr::kLong;
            break;
        case adtype::kVarBinary:
            f.definedSize = size;
            break;
        default:
            attr |= adattr::kFixed;
            f.definedSize = AdoFixedSize(type);
            break;
    }
    // A Yes/No field is never nullable, as in Access files.
    if (!notNull && type != adtype::kBoolean) attr |= adattr::kIsNullable | adattr::kMayBeNull;
    f.attributes = attr;
    return f;
}

}  // namespace feldwerk::data
