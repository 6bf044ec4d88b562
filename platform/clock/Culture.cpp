// The only file that talks to ICU (the web build has CultureIntl.cpp on the browser's Intl).
#ifndef __EMSCRIPTEN__
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <limits>

#include "platform/clock/CivilTime.h"
#include "platform/clock/Clock.h"

namespace td {

// Both formatters are built once in Culture::make() and share locale, time zone and calendar. They
// are separate because output keeps the culture's own spaces while input is matched with plain
// ones.
struct Culture::Formats {
    std::unique_ptr<icu::DateFormat> format;
    // The same pattern with every kind of space made a plain one; input is normalised alike.
    std::unique_ptr<icu::DateFormat> parse;
};

namespace {

// Applied to the parser's pattern and to each input text; doing only one of them would make the
// two disagree.
void plain_spaces(icu::UnicodeString& s) {
    s.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x202F)), icu::UnicodeString(" "));
    s.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x00A0)), icu::UnicodeString(" "));
}

// ICU falls back to more general data for a locale it does not know instead of failing, so make()
// asks here first. The country counts only when the name has one: "fr" matches any French entry,
// while "fr-XX" needs that very pair.
bool has_data_for(const icu::Locale& want) {
    int32_t count = 0;
    const icu::Locale* all = icu::Locale::getAvailableLocales(count);
    const bool need_country = *want.getCountry() != '\0';
    for (int32_t i = 0; i < count; ++i) {
        if (std::string_view(all[i].getLanguage()) != want.getLanguage()) continue;
        if (!need_country || std::string_view(all[i].getCountry()) == want.getCountry())
            return true;
    }
    return false;
}

// The fields are wall-clock time; the formatters work in UTC so no zone or DST shifts them, and
// on a pure Gregorian calendar so that our day arithmetic and ICU's agree for every year.
void prepare(icu::DateFormat& f) {
    // The formatter takes ownership of the zone object.
    f.adoptTimeZone(icu::TimeZone::createTimeZone("Etc/UTC"));
    // Strict mode rejects out-of-range fields such as 30 February instead of carrying them into
    // the next month.
    f.setLenient(false);
    if (auto* greg =
            dynamic_cast<icu::GregorianCalendar*>(const_cast<icu::Calendar*>(f.getCalendar()))) {
        UErrorCode status = U_ZERO_ERROR;
        // Minus infinity puts the switch from the Julian calendar before every date. Calendars of
        // another type are left as they are.
        greg->setGregorianChange(-std::numeric_limits<double>::infinity(), status);
    }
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

    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    if (U_FAILURE(status) || locale.isBogus() || *locale.getLanguage() == '\0')
        return fail("not a culture name (expected e.g. \"en-US\")");
    if (!has_data_for(locale)) return fail("unknown culture");

    auto formats = std::make_unique<Formats>();
    formats->format.reset(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kShort, icu::DateFormat::kMedium, locale));
    if (!formats->format) return fail("no date and time format");
    prepare(*formats->format);

    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(formats->format.get());
    if (!simple) return fail("no date and time pattern");
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    plain_spaces(pattern);
    auto* parser = simple->clone();
    parser->applyPattern(pattern);
    formats->parse.reset(parser);

    std::unique_ptr<Culture> culture(new Culture());
    status = U_ZERO_ERROR;
    culture->name_ = locale.toLanguageTag<std::string>(status);
    if (U_FAILURE(status)) culture->name_ = tag;
    culture->formats_ = std::move(formats);
    culture->clock_ = &clock;
    return culture;
}

std::string Culture::format(const LocalDateTime& t) const {
    // ICU counts milliseconds since 1970. With the formatter in UTC, the fields come out exactly
    // as they went in.
    UDate ms = static_cast<double>(civil::to_seconds(t)) * 1000.0;
    icu::UnicodeString out;
    formats_->format->format(ms, out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

std::optional<LocalDateTime> Culture::parse(std::string_view text) const {
    if (text.empty()) return std::nullopt;
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    plain_spaces(u);
    // ICU pivots on the system's clock, read once; ours is the game's, which tests and replays
    // set, so the century start is set from it at every reading.
    LocalDateTime start = clock_->now();
    start.year -= 80;
    if (start.month == 2 && start.day == 29) start.day = 28;
    UErrorCode status = U_ZERO_ERROR;
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(formats_->parse.get()))
        simple->set2DigitYearStart(static_cast<double>(civil::to_seconds(start)) * 1000.0, status);
    icu::ParsePosition pos(0);
    UDate ms = formats_->parse->parse(u, pos);
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != u.length()) return std::nullopt;
    return civil::from_seconds(static_cast<int64_t>(std::floor(ms / 1000.0)));
}

}  // namespace td

#endif  // __EMSCRIPTEN__
