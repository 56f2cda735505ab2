// Benchmark of the text index keys the Access writer makes per appended or
// changed row: 1,000,000 keys of article numbers and German descriptions in
// each General sort order, through the column interface (UTF-8 in, as the
// writer's values come). Prints the time per key and per character.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "data/jet/SortOrderEncoder.h"

namespace {

using namespace feldwerk::data;
using namespace feldwerk::data::jet;

std::vector<std::string> Texts(std::size_t count) {
    const char* words[] = {"Schraube", "Mutter",  "Unterlegscheibe", "verzinkt", "Edelstahl",
                           "Größe",    "Dübel",   "Flügelmutter",    "Senkkopf", "Maß",
                           "rostfrei", "Gewinde", "Sechskant",       "M8",       "-"};
    std::vector<std::string> texts;
    texts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 2 == 0) {
            texts.push_back("A-" + std::to_string(100000 + i));
        } else {
            std::string t;
            for (std::size_t w = 0; w < 4; ++w) t += std::string(words[(i * 7 + w * 3) % 15]) + " ";
            texts.push_back(t);
        }
    }
    return texts;
}

}  // namespace

int main() {
    const auto texts = Texts(1'000'000);
    std::size_t chars = 0;
    for (const auto& t : texts) chars += t.size();
    struct Order {
        const char* name;
        SortOrderId id;
    } orders[] = {{"General", {kGeneralSortOrder, 1}}, {"General legacy", {kGeneralSortOrder, 0}}};
    for (const auto& o : orders) {
        const SortOrderEncoder encoder(JetFormat::Ace, o.id);
        ColumnDef col;
        col.type = static_cast<std::uint8_t>(ColumnType::Text);
        col.sortOrder = o.id.id;
        col.sortVersion = o.id.version;
        std::vector<std::uint8_t> key;
        std::size_t bytes = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const auto& t : texts) {
            key.clear();
            encoder.Append(col, t, true, key);
            bytes += key.size();
        }
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf(
            "%-15s %zu keys (%zu key bytes) in %.3f s: %.0f ns a key, %.1f ns a character\n",
            o.name, texts.size(), bytes, s, s * 1e9 / double(texts.size()),
            s * 1e9 / double(chars));
    }
}
