#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace td {

// A wall-clock date and time with no time zone: the phone's local time, to the second.
struct LocalDateTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// True for a real calendar date (proleptic Gregorian) and a time within 00:00:00..23:59:59.
bool is_valid(const LocalDateTime& t);

// b − a in seconds. Both are taken as plain wall-clock fields, so a daylight-saving change
// between them does not count (as on the phone).
double seconds_between(const LocalDateTime& a, const LocalDateTime& b);
// t + seconds, rounded down to the whole second; fields are normalised (carry into days,
// months, years).
LocalDateTime add_seconds(const LocalDateTime& t, double seconds);

// "2026-12-23T10:00:00" (seconds may be left out: "2026-12-23T10:00"). Invalid dates → nullopt.
std::optional<LocalDateTime> parse_iso(std::string_view text);
std::string format_iso(const LocalDateTime& t);

// Local "now", injectable. Not fixed: the system's local time (plus whatever advance() added).
// Fixed by set(): the given time, which then moves only by advance().
class Clock {
public:
    LocalDateTime now() const;
    void set(const LocalDateTime& t);
    void advance(double seconds);
    bool is_fixed() const { return fixed_.has_value(); }

private:
    std::optional<LocalDateTime> fixed_;
    // Added by advance(), in whole microseconds so that many small frame steps sum exactly.
    int64_t offset_us_ = 0;
};

// The player's culture from the POSIX locale variables: the first non-empty of LC_ALL, LC_TIME,
// LANG. "de_DE.UTF-8" → "de-DE"; "C", "POSIX" or nothing → "en-US".
std::string culture_from_environment();
// The same rule on given values (null = unset).
std::string culture_from_locale_vars(const char* lc_all, const char* lc_time, const char* lang);

// Date and time text in one culture: its short date pattern followed by its time pattern with
// seconds and no zone ("12/23/26, 10:00:00 AM" in en-US, "23.12.26, 10:00:00" in de-DE).
//
// Short dates carry two-digit years. A year read back is the one in the hundred years from 80
// years before the clock's now to 20 after it, so "12/23/99" read at 2099 is 2099, not 1999.
class Culture {
public:
    // "en-US", "de-DE", "fr" ... ("de_DE" is accepted too). A culture the system has no data for
    // → nullptr and `error` set. Two-digit years are read against `clock`, which must outlive the
    // culture: the game passes its own, so a date it wrote reads back the same however its clock
    // was set.
    static std::unique_ptr<Culture> make(std::string_view name, const Clock& clock,
                                         std::string* error);
    ~Culture();
    Culture(const Culture&) = delete;
    Culture& operator=(const Culture&) = delete;

    const std::string& name() const { return name_; }

    // The text as the culture writes it (en-US puts U+202F before AM/PM).
    std::string format(const LocalDateTime& t) const;
    // Strict: the whole text must match the culture's pattern; any of space, U+00A0 and U+202F
    // is accepted where the pattern has one of them. nullopt = not parsed.
    std::optional<LocalDateTime> parse(std::string_view text) const;

    struct Formats;  // the ICU side, private to Culture.cpp

private:
    Culture() = default;
    std::string name_;
    const Clock* clock_ = nullptr;  // null: the system's
    std::unique_ptr<Formats> formats_;
};

}  // namespace td
