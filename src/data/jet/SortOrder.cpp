/*
 * Decides which key order a text column follows and puts a sort order into words. The two answers
 * are independent: NameOfSortOrder can name a locale for which TextSortOrderOf returns nullopt, so
 * a message can still say which order was refused. In both, the version matters only for the
 * General id outside Jet 3.
 */
#include "data/jet/SortOrder.h"

#include <algorithm>
#include <array>

namespace feldwerk::data::jet {

namespace {

// One row of the name table. The General id has no row there, because NameOfSortOrder answers it
// before searching.
struct Locale {
    std::uint16_t id;
    const char* german;
    const char* english;
};

// The Windows locales Access offers as sort orders, by id.
constexpr std::array kLocales = {
    Locale{1025, "Arabisch", "Arabic"},
    Locale{1026, "Bulgarisch", "Bulgarian"},
    Locale{1027, "Katalanisch", "Catalan"},
    Locale{1028, "Chinesisch (Taiwan)", "Chinese (Taiwan)"},
    Locale{1029, "Tschechisch", "Czech"},
    Locale{1030, "Dänisch", "Danish"},
    Locale{1031, "Deutsch", "German"},
    Locale{1032, "Griechisch", "Greek"},
    Locale{1034, "Spanisch (traditionell)", "Spanish (traditional)"},
    Locale{1035, "Finnisch", "Finnish"},
    Locale{1036, "Französisch", "French"},
    Locale{1037, "Hebräisch", "Hebrew"},
    Locale{1038, "Ungarisch", "Hungarian"},
    Locale{1039, "Isländisch", "Icelandic"},
    Locale{1040, "Italienisch", "Italian"},
    Locale{1041, "Japanisch", "Japanese"},
    Locale{1042, "Koreanisch", "Korean"},
    Locale{1043, "Niederländisch", "Dutch"},
    Locale{1044, "Norwegisch", "Norwegian"},
    Locale{1045, "Polnisch", "Polish"},
    Locale{1046, "Portugiesisch (Brasilien)", "Portuguese (Brazil)"},
    Locale{1048, "Rumänisch", "Romanian"},
    Locale{1049, "Russisch", "Russian"},
    Locale{1050, "Kroatisch", "Croatian"},
    Locale{1051, "Slowakisch", "Slovak"},
    Locale{1053, "Schwedisch", "Swedish"},
    Locale{1054, "Thailändisch", "Thai"},
    Locale{1055, "Türkisch", "Turkish"},
    Locale{1058, "Ukrainisch", "Ukrainian"},
    Locale{1060, "Slowenisch", "Slovenian"},
    Locale{1061, "Estnisch", "Estonian"},
    Locale{1062, "Lettisch", "Latvian"},
    Locale{1063, "Litauisch", "Lithuanian"},
    Locale{1066, "Vietnamesisch", "Vietnamese"},
    Locale{1081, "Hindi", "Hindi"},
    Locale{1087, "Kasachisch", "Kazakh"},
    Locale{2052, "Chinesisch (VR China)", "Chinese (PRC)"},
    Locale{3082, "Spanisch (modern)", "Spanish (modern)"},
};

}  // namespace

std::optional<TextSortOrder> TextSortOrderOf(JetFormat format, SortOrderId column,
                                             SortOrderId header) noexcept {
    // The header's id and version are taken as a pair: a column with id 0 and version 1 under a
    // header of 1033, version 0, gives GeneralLegacy.
    const SortOrderId order = column.id == 0 ? header : column;
    if (order.id != kGeneralSortOrder) return std::nullopt;
    // Must come before the switch: Jet 3 has no version, and its 0 would otherwise select
    // GeneralLegacy.
    if (format == JetFormat::Jet3) return TextSortOrder::Jet3General;
    switch (order.version) {
        case 0:
            return TextSortOrder::GeneralLegacy;
        case 1:
            return TextSortOrder::General;
        default:
            return std::nullopt;
    }
}

// An id of 0 is not replaced by the header's order here; the caller must do that first, or the
// German name comes out as "Nummer 0".
SortOrderName NameOfSortOrder(JetFormat format, SortOrderId order) {
    const std::string id = std::to_string(order.id);
    if (order.id == kGeneralSortOrder) {
        if (format == JetFormat::Jet3) return {"Allgemein (Access 97)", "General (Access 97)"};
        if (order.version == 0) return {"Allgemein – Legacy", "General – Legacy"};
        if (order.version == 1) return {"Allgemein", "General"};
        const std::string v = std::to_string(order.version);
        return {"Allgemein, Version " + v, "General, version " + v};
    }
    const auto it = std::find_if(kLocales.begin(), kLocales.end(),
                                 [&](const Locale& l) { return l.id == order.id; });
    if (it == kLocales.end()) return {"Nummer " + id, "number " + id};
    // The id is appended but the version left out, so two orders of one locale that differ only in
    // version get the same name.
    return {std::string(it->german) + " (" + id + ")", std::string(it->english) + " (" + id + ")"};
}

}  // namespace feldwerk::data::jet
