// The culture on the browser's Intl, for the web build (the desktop's is Culture.cpp, on ICU).
// Intl formats but does not parse: the text is read back against the parts the same format
// gives for a known date, so both directions follow one pattern.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>

#include "platform/clock/CivilTime.h"
#include "platform/clock/Clock.h"

namespace td {

struct Culture::Formats {
    std::string tag;  // the canonical language tag Intl uses
};

namespace {

// The JavaScript below is not C++: clang-format would break its operators.
// clang-format off
// The canonical tag, "" for a tag Intl has no data for, "!" for one that is no tag at all.
// The string is malloc'ed; the caller frees it.
EM_JS(char*, td_intl_resolve, (const char* tag), {
    var out;
    try {
        var want = UTF8ToString(tag);
        var found = Intl.DateTimeFormat.supportedLocalesOf([want]);
        out = found.length ? Intl.getCanonicalLocales(want)[0] : "";
    } catch (e) {
        out = "!";
    }
    var n = lengthBytesUTF8(out) + 1;
    var p = _malloc(n);
    stringToUTF8(out, p, n);
    return p;
});

// The short date and the time with seconds, on the fields as given (read as UTC, so no zone or
// summer time moves them).
EM_JS(char*, td_intl_format, (const char* tag, double ms), {
    if (!Module.tdIntlFormats) Module.tdIntlFormats = {};
    var t = UTF8ToString(tag);
    var f = Module.tdIntlFormats[t];
    if (!f) {
        f = new Intl.DateTimeFormat(t, {dateStyle: "short", timeStyle: "medium", timeZone: "UTC"});
        Module.tdIntlFormats[t] = f;
    }
    var out = f.format(new Date(ms));
    var n = lengthBytesUTF8(out) + 1;
    var p = _malloc(n);
    stringToUTF8(out, p, n);
    return p;
});

// Reads `text` against the format's parts into out[0..6] (year as written, its digit count,
// month, day, hour, minute, second); 0 when it does not match.
EM_JS(int, td_intl_parse, (const char* tag, const char* text, int* out), {
    var t = UTF8ToString(tag);
    // No-break and narrow no-break spaces are read as plain ones.
    var spaces = new RegExp("[" + String.fromCharCode(160, 8239) + "]", "g");
    var s = UTF8ToString(text).replace(spaces, " ");
    var f = new Intl.DateTimeFormat(t, {dateStyle: "short", timeStyle: "medium", timeZone: "UTC"});
    // 2026-11-23 10:04:05 and 22:04:05: every numeric field tells itself apart, and the two give
    // the culture's morning and evening marks.
    var am = f.formatToParts(new Date(Date.UTC(2026, 10, 23, 10, 4, 5)));
    var pm = f.formatToParts(new Date(Date.UTC(2026, 10, 23, 22, 4, 5)));
    var digits = new RegExp("^[0-9]+");
    var v = {};
    var at = 0;
    for (var i = 0; i < am.length; i++) {
        var part = am[i];
        if (part.type === "literal") {
            var lit = part.value.replace(spaces, " ");
            if (s.substr(at, lit.length) !== lit) return 0;
            at += lit.length;
        } else if (part.type === "dayPeriod") {
            var marks = [[part.value, 0], [pm[i] ? pm[i].value : "", 12]];
            var hit = -1;
            for (var k = 0; k < 2; k++) {
                var m = marks[k][0].replace(spaces, " ");
                if (m && s.substr(at, m.length).toLowerCase() === m.toLowerCase()) {
                    hit = marks[k][1];
                    at += m.length;
                    break;
                }
            }
            if (hit < 0) return 0;
            v.period = hit;
        } else {
            var found = digits.exec(s.substr(at));
            if (!found || found[0].length > (part.type === "year" ? 4 : 2)) return 0;
            v[part.type] = parseInt(found[0], 10);
            if (part.type === "year") v.yearDigits = found[0].length;
            at += found[0].length;
        }
    }
    if (at !== s.length) return 0;
    var need = ["year", "month", "day", "hour", "minute", "second"];
    for (var j = 0; j < need.length; j++)
        if (v[need[j]] === undefined) return 0;
    var hour = v.hour;
    if (v.period !== undefined) {
        if (hour < 1 || hour > 12) return 0;
        hour = (hour % 12) + v.period;
    }
    var vals = [v.year, v.yearDigits, v.month, v.day, hour, v.minute, v.second];
    for (var q = 0; q < 7; q++)
        HEAP32[(out >> 2) + q] = vals[q];
    return 1;
});
// clang-format on

std::string take(char* p) {
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

}  // namespace

Culture::~Culture() = default;

std::unique_ptr<Culture> Culture::make(std::string_view name, const Clock& clock,
                                       std::string* error) {
    auto fail = [&](const std::string& what) -> std::unique_ptr<Culture> {
        if (error) *error = "culture \"" + std::string(name) + "\": " + what;
        return nullptr;
    };
    std::string tag(name);
    for (char& c : tag) {
        if (c == '_') c = '-';
    }
    if (tag.empty()) return fail("empty name");
    const std::string found = take(td_intl_resolve(tag.c_str()));
    if (found == "!") return fail("not a culture name (expected e.g. \"en-US\")");
    if (found.empty()) return fail("unknown culture");

    std::unique_ptr<Culture> culture(new Culture());
    culture->name_ = found;
    culture->formats_ = std::make_unique<Formats>();
    culture->formats_->tag = found;
    culture->clock_ = &clock;
    return culture;
}

std::string Culture::format(const LocalDateTime& t) const {
    const double ms = static_cast<double>(civil::to_seconds(t)) * 1000.0;
    return take(td_intl_format(formats_->tag.c_str(), ms));
}

std::optional<LocalDateTime> Culture::parse(std::string_view text) const {
    if (text.empty()) return std::nullopt;
    const std::string s(text);
    int f[7] = {};
    if (!td_intl_parse(formats_->tag.c_str(), s.c_str(), f)) return std::nullopt;
    LocalDateTime t;
    t.year = f[0];
    // A two-digit year is the one in the hundred years from 80 years before the game's now.
    if (f[1] <= 2) {
        const int start = clock_->now().year - 80;
        t.year = start - ((start % 100) + 100) % 100 + f[0];
        if (t.year < start) t.year += 100;
    }
    t.month = f[2];
    t.day = f[3];
    t.hour = f[4];
    t.minute = f[5];
    t.second = f[6];
    if (!is_valid(t)) return std::nullopt;
    return t;
}

}  // namespace td

#endif  // __EMSCRIPTEN__
