#include "data/jet/SortCodes.h"

#include <cstddef>
#include <span>

namespace feldwerk::data::jet {

namespace {

// A code too long for a cell, or whose inline bytes lie too far from its
// block's base.
struct LongCode {
    std::uint8_t kind;
    std::uint8_t inlineLength;
    std::uint8_t extraLength;
    std::uint8_t byte;
    std::uint32_t extra;
    std::uint64_t inlineCode;
};

#include "data/jet/SortCodeTable.inc"

// A cell: kind (4 bits), inline length (3), has-extra (1), a byte (8: the
// extra byte or the kind's byte), the inline value's distance from the
// block's base (16; for a long code its index).
constexpr std::uint32_t kLongKind = 10;

struct Stage {
    std::span<const std::uint16_t> blocks;
    std::span<const std::uint32_t> bases;
};

constexpr Stage StageOf(TextSortOrder order) noexcept {
    switch (order) {
        case TextSortOrder::General:
            return {kGeneralBlocks, kGeneralBases};
        case TextSortOrder::GeneralLegacy:
            return {kLegacyBlocks, kLegacyBases};
        case TextSortOrder::Jet3General:
            break;
    }
    return {kJet3Blocks, kJet3Bases};
}

}  // namespace

CharCode LookUpCode(TextSortOrder order, char16_t unit) noexcept {
    const Stage stage = StageOf(order);
    const std::size_t block = unit / kBlockSize;
    CharCode code;
    if (block >= stage.blocks.size()) {
        code.kind = CharCode::Kind::Refused;
        return code;
    }
    const std::uint32_t cell = kCells[stage.blocks[block] * kBlockSize + unit % kBlockSize];
    const std::uint32_t kind = cell & 0x0f;
    if (kind == kLongKind) {
        const LongCode& l = kLongCodes[cell >> 16];
        code.kind = static_cast<CharCode::Kind>(l.kind);
        code.inlineLength = l.inlineLength;
        code.extraLength = l.extraLength;
        code.byte = l.byte;
        code.extra = l.extra;
        code.inlineCode = l.inlineCode;
        return code;
    }
    code.kind = static_cast<CharCode::Kind>(kind);
    code.inlineLength = static_cast<std::uint8_t>((cell >> 4) & 0x07);
    const auto byte = static_cast<std::uint8_t>(cell >> 8);
    if ((cell & 0x80) != 0) {
        code.extraLength = 1;
        code.extra = byte;
    } else {
        code.byte = byte;
    }
    code.inlineCode = stage.bases[block] + (cell >> 16);
    return code;
}

std::size_t SortCodeTableBytes() noexcept {
    return sizeof kCells + sizeof kGeneralBlocks + sizeof kGeneralBases + sizeof kLegacyBlocks +
           sizeof kLegacyBases + sizeof kJet3Blocks + sizeof kJet3Bases + sizeof kLongCodes;
}

}  // namespace feldwerk::data::jet
