// Calendar arithmetic on OLE dates (days since 30.12.1899, time as fraction;
// before that day the fraction still counts forward from midnight).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/values/Value.h"

namespace feldwerk::data {

struct CivilTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
    int millisecond = 0;
    bool operator==(const CivilTime&) const = default;
};

// The OLE date of a civil time. Returns nullopt when a field is out of range
// (month 1..12, day valid for the month, hour 0..23, minute and second 0..59,
// millisecond 0..999, year 100..9999).
std::optional<Date> DateFromCivil(const CivilTime& t);

// The civil time of an OLE date, rounded to the nearest second (millisecond
// 0): the time the program shows and compares keys by. A date outside the
// years 100..9999 is clamped to them; NaN gives 30.12.1899.
CivilTime CivilFromDate(Date d);

// The same rounded to the nearest millisecond: the time a date is stored with.
CivilTime CivilFromDateInMilliseconds(Date d);

// The date the given number of seconds later (earlier when negative) on the
// time line, clamped to the years 100..9999. Requires IsValidOleDate(d).
Date AddSeconds(Date d, std::int64_t seconds);

// True when d is a finite date within the years 100..9999.
bool IsValidOleDate(Date d) noexcept;

// "YYYY-MM-DD HH:MM:SS", followed by ".SSS" when the date has a fraction of
// a second (to the nearest millisecond): the form dates are stored in SQLite
// files. ParseIsoDate reads it back as the same date.
std::string FormatIsoDate(Date d);

// Reads ISO 8601 text: "YYYY-MM-DD", then optionally blank or "T" and
// "HH:MM" with optional ":SS" and a fraction, kept to the nearest
// millisecond; a trailing "Z" is accepted. Returns nullopt for anything else.
std::optional<Date> ParseIsoDate(std::string_view text);

// The German form the program shows dates in: "DD.MM.YYYY", with
// " HH:MM:SS" when the time is not midnight, only "HH:MM:SS" on 30.12.1899.
// Requires IsValidOleDate(d).
std::string FormatGermanDate(Date d);

// Reads a typed German date: "d.m.yy" or "d.m.yyyy" (years 00-29 are
// 2000-2029, 30-99 are 1930-1999), optionally followed by " h:mm" or
// " h:mm:ss"; or a time alone, which means 30.12.1899. nullopt for anything
// else, also for a day that does not exist.
std::optional<Date> ParseGermanDate(std::string_view text);

// The OLE date of a Julian day number (SQLite's julianday()), rounded to the
// nearest second. Julian days count linearly, so a time before 30.12.1899 is
// re-encoded the OLE way. The result may lie outside IsValidOleDate.
Date DateFromJulianDay(double julianDay);

}  // namespace feldwerk::data
