// The records of the Artikel pair the benchmarks sync: the target's n
// records and the import (every target record, 5% of them changed in two
// fields, and 1% new records, in shuffled order). ArtNr values never differ
// only in letter case and no change makes a value Null or empty, so a
// case-blind and a binary comparison agree.
#pragma once

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace feldwerk::bench {

struct Artikel {
    long id;
    std::string artNr, bezeichnung;
    long cents;  // Preis in hundredths
    long menge;
    bool aktiv;
    std::string geaendert, notiz;  // an empty notiz stands for Null
};

// Digits only after a fixed prefix: no two values differ in letter case alone.
inline std::string ArtNr(long i) {
    return "ART-" + std::to_string(10000000 + i * 7919 % 90000000);
}

inline Artikel Record(long i) {
    char date[32];
    std::snprintf(date, sizeof date, "20%02ld-%02ld-%02ld %02ld:%02ld:00", 10 + i % 14, 1 + i % 12,
                  1 + i % 28, i % 24, i % 60);
    return {i,
            ArtNr(i),
            "Artikel " + std::to_string(i) + " Standardausfuehrung",
            (i * 37) % 100000,
            i % 1000,
            i % 3 != 0,
            date,
            i % 10 == 0 ? "Notiz zu " + std::to_string(i) : ""};
}

// Two fields per changed record, the pair rotating so that every type is met.
inline void Change(Artikel& a) {
    switch (a.id % 3) {
        case 0:
            a.cents += 199;
            a.menge += 7;
            break;
        case 1:
            a.bezeichnung += " neu";
            a.geaendert = "2025-01-15 08:00:00";
            break;
        default:
            a.aktiv = !a.aktiv;
            a.notiz = "geaendert " + std::to_string(a.id);
            break;
    }
}

// Which of the n target records the import changes (order: the first
// shuffle of random's sequence, which MakeArtikelPair goes on with).
inline std::vector<bool> ChangedRecords(long n, std::mt19937_64& random) {
    std::vector<std::size_t> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    std::vector<bool> changed(order.size(), false);
    for (std::size_t k = 0; k < order.size() / 20; ++k) changed[order[k]] = true;
    return changed;
}

// The import's version of target record i.
inline Artikel ImportRecord(long i, const std::vector<bool>& changed) {
    Artikel a = Record(i);
    if (changed[static_cast<std::size_t>(i)]) Change(a);
    return a;
}

struct ArtikelPair {
    std::vector<Artikel> ziel, import;
    std::size_t changed = 0;
};

inline ArtikelPair MakeArtikelPair(long n) {
    ArtikelPair p;
    p.ziel.reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) p.ziel.push_back(Record(i));
    std::mt19937_64 random(20240517);
    const std::vector<bool> changed = ChangedRecords(n, random);
    for (long i = 0; i < n; ++i) p.import.push_back(ImportRecord(i, changed));
    p.changed = static_cast<std::size_t>(n) / 20;
    for (long i = n; i < n + n / 100; ++i) p.import.push_back(Record(i));
    std::shuffle(p.import.begin(), p.import.end(), random);
    return p;
}

}  // namespace feldwerk::bench
