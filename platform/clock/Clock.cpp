/*
 * Does date arithmetic by turning zone-free wall-clock fields into seconds since 1970 and back,
 * reads and writes their ISO form, and derives a culture name from locale settings. Clock::now()
 * starts from the fixed time, or from the system's local time when none is set, and adds the whole
 * seconds of the offset that advance() builds up.
 */
#include "platform/clock/Clock.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/clock/CivilTime.h"

namespace td {

bool is_valid(const LocalDateTime& t) {
    // The month is checked first because days_in_month() uses it as a table index.
    if (t.month < 1 || t.month > 12 || t.day < 1) return false;
    if (t.day > civil::days_in_month(t.year, t.month)) return false;
    return t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 &&
           t.second < 60;
}

double seconds_between(const LocalDateTime& a, const LocalDateTime& b) {
    return static_cast<double>(civil::to_seconds(b) - civil::to_seconds(a));
}

LocalDateTime add_seconds(const LocalDateTime& t, double seconds) {
    // NaN and infinity have no integer value to convert to, so they leave the time unchanged.
    if (!std::isfinite(seconds)) return t;
    double total = static_cast<double>(civil::to_seconds(t)) + seconds;
    // Floor, not truncation, also before 1970: 10:00:00 plus -0.5 s gives 09:59:59.
    return civil::from_seconds(static_cast<int64_t>(std::floor(total)));
}

namespace {

bool read_number(std::string_view text, size_t pos, size_t len, int* out) {
    if (pos + len > text.size()) return false;
    // from_chars alone would accept a minus sign, or stop early at a stray character and still
    // report success.
    for (size_t i = pos; i < pos + len; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return std::from_chars(text.data() + pos, text.data() + pos + len, *out).ec == std::errc();
}

}  // namespace

std::optional<LocalDateTime> parse_iso(std::string_view text) {
    // yyyy-mm-ddThh:mm[:ss]
    if (text.size() != 16 && text.size() != 19) return std::nullopt;
    LocalDateTime t;
    if (!read_number(text, 0, 4, &t.year) || text[4] != '-' || !read_number(text, 5, 2, &t.month) ||
        text[7] != '-' || !read_number(text, 8, 2, &t.day) || text[10] != 'T' ||
        !read_number(text, 11, 2, &t.hour) || text[13] != ':' ||
        !read_number(text, 14, 2, &t.minute)) {
        return std::nullopt;
    }
    // In the short form the seconds keep their default of 0.
    if (text.size() == 19 && (text[16] != ':' || !read_number(text, 17, 2, &t.second))) {
        return std::nullopt;
    }
    if (!is_valid(t)) return std::nullopt;
    return t;
}

std::string format_iso(const LocalDateTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

void Clock::advance(double seconds) {
    if (std::isfinite(seconds)) offset_us_ += std::llround(seconds * 1e6);
}

// An offset of -1,500,000 microseconds gives -(2,499,999 / 1,000,000) = -2 whole seconds, where
// plain integer division would give -1.
LocalDateTime Clock::now() const {
    // Floor division: a negative offset of half a second is one second back.
    int64_t whole = offset_us_ >= 0 ? offset_us_ / 1000000 : -((-offset_us_ + 999999) / 1000000);
    if (fixed_) return civil::from_seconds(civil::to_seconds(*fixed_) + whole);
    std::time_t raw = std::time(nullptr);
    std::tm tm{};
    localtime_r(&raw, &tm);
    LocalDateTime t{
        tm.tm_year + 1900, tm.tm_mon + 1,
        tm.tm_mday,        tm.tm_hour,
        tm.tm_min,         tm.tm_sec > 59 ? 59 : tm.tm_sec};  // a leap second reads as :59
    return civil::from_seconds(civil::to_seconds(t) + whole);
}

void Clock::set(const LocalDateTime& t) {
    fixed_ = t;
    // Time advanced earlier must not shift the newly set time.
    offset_us_ = 0;
}

std::string culture_from_locale_vars(const char* lc_all, const char* lc_time, const char* lang) {
    const char* chosen = nullptr;
    for (const char* v : {lc_all, lc_time, lang}) {
        if (v && *v) {
            chosen = v;
            break;
        }
    }
    std::string name = chosen ? chosen : "";
    // Drop ".codeset" and "@modifier".
    name = name.substr(0, name.find_first_of(".@"));
    // Tested after the suffix is cut, so "C.UTF-8" also ends up as "en-US".
    if (name.empty() || name == "C" || name == "POSIX") return "en-US";
    for (char& c : name) {
        if (c == '_') c = '-';
    }
    return name;
}

std::string culture_from_environment() {
    return culture_from_locale_vars(std::getenv("LC_ALL"), std::getenv("LC_TIME"),
                                    std::getenv("LANG"));
}

}  // namespace td
