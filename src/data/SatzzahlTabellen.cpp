#include "data/SatzzahlTabellen.h"

#include "data/TextMatch.h"
#include "data/ValueText.h"

namespace feldwerk::data {
namespace {

constexpr std::string_view kSelectAll = "Select * from";
constexpr std::string_view kSelectCount = "Select count (*) from ";

// Position of "Select * from" in any letter case, npos when absent.
std::size_t FindSelectAll(std::string_view source, std::size_t from) {
    constexpr std::size_t kStar = kSelectAll.find('*');
    // A text holds few stars: look only where one stands at its place.
    for (auto star = source.find('*', from + kStar); star != std::string_view::npos;
         star = source.find('*', star + 1)) {
        const std::size_t i = star - kStar;
        if (i + kSelectAll.size() > source.size()) break;
        if (EqualIgnoringAsciiCase(source.substr(i, kSelectAll.size()), kSelectAll)) return i;
    }
    return std::string_view::npos;
}

// True when the count text of source is "Select count (*) from" and the
// rest of source: source is one "Select * from" query, standing at its start.
bool CountTextKeepsTheRest(std::string_view source, std::string_view alias) {
    return !alias.empty() && source.size() >= kSelectAll.size() &&
           EqualIgnoringAsciiCase(source.substr(0, kSelectAll.size()), kSelectAll) &&
           FindSelectAll(source, 1) == std::string_view::npos;
}

double CountOf(Recordset& r, Connection& c, const std::string& autowertfeld,
               std::string_view table) {
    const std::string& alias = autowertfeld.empty() ? r.GetFields().Item(0).Name() : autowertfeld;
    const std::string& source = r.Source();
    // Such a count text counts the rows the source yields, which the engine
    // answers from the text already parsed.
    if (CountTextKeepsTheRest(source, alias)) {
        // A record set that still holds what its source yields is its own count.
        if (r.ActiveConnection() == &c && r.Current()) return static_cast<double>(r.RecordCount());
        if (auto n = c.QuickCount(source)) return static_cast<double>(*n);
    }
    std::string text = CountQuery(source, alias, table);
    // Counts come two for every record of a run: the engine answers them
    // without a record set where it can.
    if (auto n = c.QuickCount(text)) return static_cast<double>(*n);
    Recordset counter;
    counter.SetSource(text);
    counter.SetActiveConnection(&c);
    counter.Open(std::nullopt, &c, kOpenDynamic, kLockOptimistic, 0);
    Value v = counter.GetFields().Item(0).GetValue();
    counter.Close();
    return v.IsNull() ? 0.0 : static_cast<double>(v.IntegerValue());
}

}  // namespace

std::string CountQuery(std::string_view source, std::string_view alias, std::string_view table) {
    auto hit = alias.empty() ? std::string_view::npos : FindSelectAll(source, 0);
    if (hit == std::string_view::npos) {
        return "SELECT COUNT(*) as [" + std::string(alias) + "] FROM [" + std::string(table) + "];";
    }
    // Every spelling is rewritten, so that no source is ever opened as its own count.
    std::string out;
    out.reserve(source.size() + 16);
    std::size_t pos = 0;
    for (; hit != std::string_view::npos; hit = FindSelectAll(source, pos)) {
        out.append(source.substr(pos, hit - pos));
        out.append(kSelectCount);
        pos = hit + kSelectAll.size();
    }
    out.append(source.substr(pos));
    return out;
}

void SatzzahlZiel(Session& s, std::string_view table) {
    s.Zielanzahl = 0;
    if (!s.rsZiel.Eof() && !s.rsZiel.Bof()) {
        s.Zielanzahl = CountOf(s.rsZiel, s.conZiel, s.Autowertfeld, table);
    }
}

void SatzzahlImport(Session& s, std::string_view table) {
    s.Importanzahl = 0;
    if (!s.rsImport.Eof() && !s.rsImport.Bof()) {
        s.Importanzahl = CountOf(s.rsImport, s.conImport, s.Autowertfeld, table);
    }
}

void SatzzahlKey(Session& s, std::string_view table) {
    s.Keyanzahl = 0;
    if (s.rsNeusatz.State() == kStateOpen) s.rsNeusatz.Close();
    s.rsNeusatz.SetSource(s.rsZiel.Source());
    s.rsNeusatz.Open(std::nullopt, &s.conImport, kOpenDynamic, kLockOptimistic, -1);
    if (!s.rsNeusatz.Eof() && !s.rsNeusatz.Bof()) {
        s.Keyanzahl = CountOf(s.rsNeusatz, s.conImport, s.Autowertfeld, table);
    }
    s.rsNeusatz.Close();
}

}  // namespace feldwerk::data
