#include "data/ado/SatzzahlTabellen.h"

#include "data/values/AsciiText.h"
#include "data/values/TextMatch.h"
#include "data/values/ValueText.h"

namespace feldwerk::data {
namespace {

constexpr std::string_view kSelectAll = "Select * from";
constexpr std::string_view kSelectCount = "Select count (*) from ";

// True when source opens with "Select * from" in any letter case, the head
// of every query the program builds. Only the head counts: the same words
// further on stand inside a key's text or a name and are part of it.
bool StartsWithSelectAll(std::string_view source) {
    return source.size() >= kSelectAll.size() &&
           EqualIgnoringAsciiCase(source.substr(0, kSelectAll.size()), kSelectAll);
}

// True when the count text of source is "Select count (*) from" and the
// rest of source.
bool CountTextKeepsTheRest(std::string_view source, std::string_view alias) {
    return !alias.empty() && StartsWithSelectAll(source);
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
    if (!CountTextKeepsTheRest(source, alias)) {
        return "SELECT COUNT(*) as [" + std::string(alias) + "] FROM [" + std::string(table) + "];";
    }
    std::string out;
    out.reserve(kSelectCount.size() + source.size());
    out.append(kSelectCount).append(source.substr(kSelectAll.size()));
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
