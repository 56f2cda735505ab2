#include "data/jet/SortOrderEncoder.h"

#include <algorithm>
#include <array>

#include "data/jet/PageFile.h"
#include "data/jet/SortCodes.h"
#include "data/values/Utf16.h"

namespace feldwerk::data::jet {

namespace {

using Kind = CharCode::Kind;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kAscValue = 0x7f;
constexpr std::uint8_t kDescValue = 0x80;
constexpr std::uint8_t kEndText = 0x01;
constexpr std::uint8_t kEndKey = 0x00;
// An extra code of a character without accent: only needed before a later
// character's, so trailing ones (and 0, 1) are dropped.
constexpr std::uint8_t kNoExtra = 0x02;
// Kana flags come three to a byte of 0x80 | three 2-bit flags; flags of 3 at
// the end say nothing and are dropped; this closes them, present or not.
constexpr std::uint8_t kKanaStart = 0x80;
constexpr std::uint8_t kKanaFlagPlain = 3;
constexpr std::array<std::uint8_t, 5> kKanaEnd = {0xff, 0x02, 0x80, 0xff, 0x80};
constexpr std::uint8_t kKanaBeforeUnprintable = 0xff;
// An unprintable character: 0x8000 | (7 + 4 x its place) big-endian, 0x06, its code.
constexpr unsigned kUnprintableFirst = 7;
constexpr unsigned kUnprintableStep = 4;
constexpr unsigned kUnprintableFlag = 0x8000;
constexpr std::uint8_t kUnprintableMark = 0x06;
// The extra code of either half of a surrogate pair.
constexpr std::uint8_t kSurrogateExtra = 0x3f;

// A part of a key made beside its text, kept on the stack: no unit adds more
// than 4 bytes to a part (3 extra bytes and 1 placeholder, or an unprintable
// mark, or 2 Jet 3 nibbles), and a text has at most 255 units.
class Part {
  public:
    void push_back(std::uint8_t b) noexcept {
        if (size_ < bytes_.size()) bytes_[size_++] = b;
    }
    void Fill(std::size_t n, std::uint8_t b) noexcept {
        for (; n > 0; --n) push_back(b);
    }
    bool empty() const noexcept { return size_ == 0; }
    std::size_t size() const noexcept { return size_; }
    std::uint8_t& back() noexcept { return bytes_[size_ - 1]; }
    void pop_back() noexcept { --size_; }
    std::uint8_t operator[](std::size_t i) const noexcept { return bytes_[i]; }
    const std::uint8_t* begin() const noexcept { return bytes_.data(); }
    const std::uint8_t* end() const noexcept { return bytes_.data() + size_; }

  private:
    std::array<std::uint8_t, 4 * SortOrderEncoder::kIndexedUnits + 4> bytes_;
    std::size_t size_ = 0;
};

void Invert(Bytes& b, std::size_t from) {
    for (std::size_t i = from; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(~b[i]);
}

// The part of a text that Access indexes: the first 255 units without the
// spaces that end them.
std::u16string_view IndexedPart(std::u16string_view text) {
    text = text.substr(0, SortOrderEncoder::kIndexedUnits);
    while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
    return text;
}

// The inline codes of a surrogate: the unit less a fixed offset for a high
// half; for a low half an offset that steps down by 2 after the first 8
// units of its 1024 and after each 254 more (four steps at most).
std::uint16_t SurrogateInline(char16_t unit) {
    if (unit < 0xdc00) return static_cast<std::uint16_t>(unit - 10238);
    const unsigned place = (unit - 0xdc00u) % 1024;
    const unsigned steps = place < 8 ? 0 : std::min(4u, (place - 8) / 254 + 1);
    return static_cast<std::uint16_t>(unit - (9992 - 2 * steps));
}

void AppendInline(const CharCode& code, Bytes& out) {
    const std::size_t n = code.inlineLength;
    if (n == 0) return;
    std::array<std::uint8_t, 8> bytes;
    const std::uint64_t left = code.inlineCode << (8 * (8 - n));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(left >> (56 - 8 * i));
    out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

// The newer and the legacy "General" orders: inline codes, 0x01, then what
// the characters add, and 0x00.
bool AppendGeneral(TextSortOrder order, std::u16string_view text, Bytes& out) {
    Part extra;                   // extra codes, one per character with inline codes up to the last
    std::size_t extraChars = 0;   // characters the extra codes stand for
    std::size_t extraPrefix = 0;  // a modifier before any extra code (1 byte)
    bool anyExtra = false;
    Part unprintable;
    Part kana;
    std::size_t inlineChars = 0;
    for (const char16_t unit : text) {
        CharCode code = LookUpCode(order, unit);
        if (code.kind == Kind::Refused) return false;
        if (code.kind == Kind::Surrogate) {
            code.inlineLength = 2;
            code.inlineCode = SurrogateInline(unit);
            code.extraLength = 1;
            code.extra = kSurrogateExtra;
        }
        const std::size_t place = inlineChars;
        if (code.inlineLength > 0) {
            AppendInline(code, out);
            ++inlineChars;
        }
        if (code.kind == Kind::Simple) continue;
        const bool modifies = code.kind == Kind::Modifier && code.byte != 0;
        if (code.extraLength > 0 || modifies) {
            anyExtra = true;
            if (extraChars < place) {
                extra.Fill(place - extraChars, kNoExtra);
                extraChars = place;
            }
            if (code.extraLength > 0) {
                for (std::size_t i = 0; i < code.extraLength; ++i)
                    extra.push_back(code.ExtraByte(i));
                ++extraChars;
            } else if (!extra.empty()) {
                extra.back() = static_cast<std::uint8_t>(extra.back() + code.byte);
            } else {
                extra.push_back(code.byte);
                extraPrefix = 1;
            }
        }
        if (code.kind == Kind::Unprintable) {
            // Its place counts the extra codes as written so far and those
            // still to come, less a leading modifier.
            const std::size_t at =
                anyExtra ? extra.size() + (place - extraChars) - extraPrefix : place;
            const unsigned mark =
                (kUnprintableFirst + kUnprintableStep * static_cast<unsigned>(at)) |
                kUnprintableFlag;
            unprintable.push_back(static_cast<std::uint8_t>(mark >> 8));
            unprintable.push_back(static_cast<std::uint8_t>(mark));
            unprintable.push_back(kUnprintableMark);
            unprintable.push_back(code.byte);
        }
        if (code.kind == Kind::KanaSmall) kana.push_back(2);
        if (code.kind == Kind::Kana) kana.push_back(kKanaFlagPlain);
    }
    out.push_back(kEndText);
    while (!extra.empty() && extra.back() <= kNoExtra) extra.pop_back();
    const bool anyKana = !kana.empty();
    const bool anyUnprintable = !unprintable.empty();
    out.insert(out.end(), extra.begin(), extra.end());
    if (anyKana || anyUnprintable) {
        out.push_back(kEndText);
        out.push_back(kEndText);
        if (anyKana) {
            while (!kana.empty() && kana.back() == kKanaFlagPlain) kana.pop_back();
            for (std::size_t i = 0; i < kana.size(); i += 3) {
                std::uint8_t packed = kKanaStart;
                for (std::size_t j = 0; j < 3 && i + j < kana.size(); ++j) {
                    packed = static_cast<std::uint8_t>(packed | kana[i + j] << (2 * (2 - j)));
                }
                out.push_back(packed);
            }
            out.insert(out.end(), kKanaEnd.begin(), kKanaEnd.end());
            if (anyUnprintable) out.push_back(kKanaBeforeUnprintable);
        }
        if (anyUnprintable) {
            out.push_back(kEndText);
            out.insert(out.end(), unprintable.begin(), unprintable.end());
        }
    }
    return true;
}

// The Jet 3 order: inline codes, then, when any character carries an accent,
// one 4-bit code per letter that may carry one (2: none) up to the last
// accent, between 0 nibbles; else 0x00.
bool AppendJet3(std::u16string_view text, Bytes& out) {
    Part nibbles;
    std::size_t plainLetters = 0;
    for (const char16_t unit : text) {
        const CharCode code = LookUpCode(TextSortOrder::Jet3General, unit);
        if (code.kind == Kind::Refused) return false;
        AppendInline(code, out);
        if (code.kind == Kind::Significant) {
            plainLetters += code.byte;
        } else if (code.kind == Kind::International) {
            if (nibbles.empty()) nibbles.push_back(0);
            nibbles.Fill(plainLetters, kNoExtra);
            nibbles.push_back(code.ExtraByte(0) & 0x0f);
            plainLetters = 0;
        }
    }
    if (nibbles.empty()) {
        out.push_back(kEndKey);
        return true;
    }
    nibbles.push_back(0);
    for (std::size_t i = 0; i < nibbles.size(); i += 2) {
        const std::uint8_t low = i + 1 < nibbles.size() ? nibbles[i + 1] : 0;
        out.push_back(static_cast<std::uint8_t>(nibbles[i] << 4 | low));
    }
    return true;
}

}  // namespace

SortOrderEncoder SortOrderEncoder::ForFile(const PageFile& file) noexcept {
    return SortOrderEncoder(file.Version(), SortOrderId{file.SortOrder(), file.SortOrderVersion()});
}

std::optional<TextSortOrder> SortOrderEncoder::OrderOf(const ColumnDef& col) const noexcept {
    if (!col.IsText()) return std::nullopt;
    return TextSortOrderOf(format_, SortOrderId{col.sortOrder, col.sortVersion}, header_);
}

bool SortOrderEncoder::Append(const ColumnDef& col, const std::string& utf8, bool ascending,
                              std::vector<std::uint8_t>& out) const {
    const auto order = OrderOf(col);
    if (!order) return false;
    // Most keys are plain ASCII (numbers, codes): their units are their bytes.
    std::array<char16_t, kIndexedUnits> ascii;
    const std::size_t n = std::min(utf8.size(), ascii.size());
    std::size_t i = 0;
    while (i < n && static_cast<unsigned char>(utf8[i]) < 0x80) {
        ascii[i] = static_cast<char16_t>(utf8[i]);
        ++i;
    }
    if (i == n) return AppendText(*order, std::u16string_view(ascii.data(), n), ascending, out);
    return AppendText(*order, Utf8ToUtf16(utf8), ascending, out);
}

bool SortOrderEncoder::AppendText(TextSortOrder order, std::u16string_view text, bool ascending,
                                  std::vector<std::uint8_t>& out) {
    const std::size_t start = out.size();
    text = IndexedPart(text);
    out.reserve(start + 4 * text.size() + 8);
    out.push_back(ascending ? kAscValue : kDescValue);
    const bool jet3 = order == TextSortOrder::Jet3General;
    if (!(jet3 ? AppendJet3(text, out) : AppendGeneral(order, text, out))) {
        out.resize(start);
        return false;
    }
    if (jet3) {
        if (!ascending) Invert(out, start + 1);
        return true;
    }
    // Descending: the closing 0x00 is inverted with the rest, then written again.
    if (!ascending) {
        out.push_back(kEndKey);
        Invert(out, start + 1);
    }
    out.push_back(kEndKey);
    return true;
}

std::string SortOrderEncoder::Refusal(std::string_view table, std::string_view index,
                                      const ColumnDef& col) const {
    if (Supports(col)) return "";
    const std::string t(table), i(index);
    if (!col.IsText()) {
        const std::string type = std::to_string(col.type);
        return "Die Tabelle '" + t + "' ist schreibgeschützt: ihr Index '" + i +
               "' ordnet das Feld '" + col.name + "' vom Typ " + type +
               ", dessen Schlüssel das Programm nicht bilden kann / Table '" + t +
               "' is read-only: its index '" + i + "' orders the field '" + col.name +
               "' of type " + type + ", whose keys the program cannot make";
    }
    const SortOrderName name = NameOfSortOrder(
        format_, col.sortOrder == 0 ? header_ : SortOrderId{col.sortOrder, col.sortVersion});
    return "Die Tabelle '" + t + "' ist schreibgeschützt: ihr Index '" + i +
           "' ordnet die Texte des Feldes '" + col.name + "' in der Sortierreihenfolge " +
           name.german + ", deren Schlüssel das Programm nicht bilden kann / Table '" + t +
           "' is read-only: its index '" + i + "' orders the texts of the field '" + col.name +
           "' in the sort order " + name.english + ", whose keys the program cannot make";
}

}  // namespace feldwerk::data::jet
