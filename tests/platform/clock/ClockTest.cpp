/*
 * Checks the local date and time code: culture-dependent text, calendar arithmetic, ISO text and
 * the clock the game reads. Most cases are written as ISO strings, turned into LocalDateTime by
 * at() and back into text for comparison, so a failure shows readable dates. Cultures are made
 * with a Clock, because a two-digit year can only be read relative to some present. A clock either
 * follows the system's local time or, once set, stands at a fixed time; advance() shifts both.
 */
#include "platform/clock/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace td {
namespace {

// Gives a failed parse a text of its own, so that tests can expect "nullopt" with the same
// comparison they use for dates.
std::string iso(const std::optional<LocalDateTime>& t) {
    return t ? format_iso(*t) : "nullopt";
}

// For texts that must be valid. A bad one fails the test, and the default date is returned so the
// test can run on without reading an empty optional.
LocalDateTime at(const char* text) {
    auto t = parse_iso(text);
    EXPECT_TRUE(t) << text;
    return t.value_or(LocalDateTime{});
}

// The clock the cultures read two-digit years against: the system's, never set.
const Clock kSystemClock;

// Returns null after a failed make, so callers assert on the result before using it.
std::unique_ptr<Culture> culture(const char* name) {
    std::string error;
    auto c = Culture::make(name, kSystemClock, &error);
    EXPECT_TRUE(c) << error;
    return c;
}

// --- culture text -------------------------------------------------------------------------

TEST(Culture, FormatsShortDateAndTimeWithSecondsAndParsesItBack) {
    // U+202F, the narrow no-break space. Texts are compared byte for byte, so an ordinary space
    // before AM or PM would not match. On the 12-hour clock midnight is written 12:00:00 AM, and
    // 23:59:59 becomes 11:59:59 PM.
    const std::string nnbsp = "\u202F";
    struct Case {
        const char* culture;
        const char* time;
        std::string text;
    } cases[] = {
        {"en-US", "2026-12-23T10:00:00", "12/23/26, 10:00:00" + nnbsp + "AM"},
        {"en-US", "2026-12-23T00:00:00", "12/23/26, 12:00:00" + nnbsp + "AM"},
        {"en-US", "2026-01-05T12:30:07", "1/5/26, 12:30:07" + nnbsp + "PM"},
        {"en-US", "2028-02-29T23:59:59", "2/29/28, 11:59:59" + nnbsp + "PM"},
        {"de-DE", "2026-12-23T10:00:00", "23.12.26, 10:00:00"},
        {"de-DE", "2026-01-05T00:00:09", "05.01.26, 00:00:09"},
        {"de-DE", "2028-02-29T23:59:59", "29.02.28, 23:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.culture) + " " + c.time);
        auto cul = culture(c.culture);
        ASSERT_TRUE(cul);
        EXPECT_EQ(cul->name(), c.culture);
        std::string text = cul->format(at(c.time));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(iso(cul->parse(text)), c.time);
    }
}

TEST(Culture, ParseAcceptsAnyKindOfSpaceBeforeTheDayPeriod) {
    auto en = culture("en-US");
    ASSERT_TRUE(en);
    for (const char* text :
         {"12/23/26, 10:00:00 AM", "12/23/26, 10:00:00\u00A0AM", "12/23/26, 10:00:00\u202FAM"}) {
        EXPECT_EQ(iso(en->parse(text)), "2026-12-23T10:00:00") << text;
    }
}

TEST(Culture, TextOfAnotherCultureOrGarbageIsNotParsed) {
    auto en = culture("en-US");
    auto de = culture("de-DE");
    ASSERT_TRUE(en && de);
    // Parsing has to use up the whole text and must not roll impossible dates over: 2/30 is
    // refused, not read as a day in March.
    const char* not_en[] = {
        "23.12.26, 10:00:00",           // German text after a change of language
        "",                             //
        "lastTime",                     //
        "12/23/26",                     // date only
        "12/23/26, 10:00:00 AM junk",   // trailing text
        "2/30/26, 10:00:00 AM",         // no such day
        "13/01/26, 10:00:00 AM",        // no such month
        "12/23/26, 10:61:00 AM",        // no such minute
        "\xff\xfe/23/26, 10:00:00 AM",  // not UTF-8
    };
    for (const char* text : not_en)
        EXPECT_EQ(iso(en->parse(text)), "nullopt") << text;
    EXPECT_EQ(iso(de->parse("12/23/26, 10:00:00 AM")), "nullopt");
    EXPECT_EQ(iso(de->parse("31.02.26, 10:00:00")), "nullopt");
}

// A saved date's two-digit year belongs to the century around the game's clock, wherever
// that clock is set and however it moves afterwards, never to the one around the system's.
TEST(Culture, TwoDigitYearsAreReadAgainstTheGamesClock) {
    // The cases fit a window from 80 years before now to 20 years after. At 2099-12-23 it opens on
    // 2019-12-23, so 1/1/19 falls before it as 2019 and becomes 2119, while 1/1/20 lies inside as
    // 2020.
    struct Case {
        const char* now;
        const char* text;
        const char* read;
    } cases[] = {
        {"2099-12-23T10:00:00", "12/23/99, 9:00:00 AM", "2099-12-23T09:00:00"},
        {"2099-12-23T10:00:00", "1/1/19, 9:00:00 AM", "2119-01-01T09:00:00"},  // 20 years on
        {"2099-12-23T10:00:00", "1/1/20, 9:00:00 AM", "2020-01-01T09:00:00"},  // 80 years back
        {"2026-12-23T10:00:00", "12/23/99, 9:00:00 AM", "1999-12-23T09:00:00"},
        {"1990-06-01T00:00:00", "12/23/26, 9:00:00 AM", "1926-12-23T09:00:00"},
        {"2100-02-28T12:00:00", "2/29/96, 1:00:00 PM", "2096-02-29T13:00:00"},
        {"2024-02-29T12:00:00", "3/1/04, 1:00:00 PM", "2004-03-01T13:00:00"},  // a leap-day now
    };
    Clock clock;
    std::string error;
    // One culture serves all the cases while the clock is set anew under it, so it has to consult
    // the clock at each parse and not keep the time it was made at. The clock must therefore
    // outlive it.
    auto en = Culture::make("en-US", clock, &error);
    ASSERT_TRUE(en) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.now) + " " + c.text);
        clock.set(at(c.now));
        EXPECT_EQ(iso(en->parse(c.text)), c.read);
    }
    // What the game writes at its now reads back as that now.
    clock.set(at("2099-12-23T10:00:00"));
    auto de = Culture::make("de-DE", clock, &error);
    ASSERT_TRUE(de) << error;
    for (const Culture* cul : {en.get(), de.get()})
        EXPECT_EQ(iso(cul->parse(cul->format(clock.now()))), "2099-12-23T10:00:00") << cul->name();
}

TEST(Culture, UnknownOrMalformedNameIsAnError) {
    for (const char* name : {"xx-YY", "", "@@", "de-XX"}) {
        std::string error;
        EXPECT_FALSE(Culture::make(name, kSystemClock, &error)) << name;
        // The name is quoted in the message, so even the empty one is visible, as culture "".
        EXPECT_NE(error.find("culture \"" + std::string(name) + "\""), std::string::npos) << error;
    }
    std::string error;
    // The underscore form used by locale variables is accepted, and name() gives it back with a
    // hyphen.
    auto underscored = Culture::make("de_DE", kSystemClock, &error);
    ASSERT_TRUE(underscored) << error;
    EXPECT_EQ(underscored->name(), "de-DE");
}

TEST(Culture, FieldsAreNotShiftedByTheProcessTimeZone) {
    const char* old = std::getenv("TZ");
    // Copied before setenv, which may change or free the text that getenv returned.
    std::string saved = old ? old : "";
    setenv("TZ", "America/New_York", 1);  // a zone with DST on 2026-03-08 02:00
    // Makes the C library read TZ again. The culture is created only after this, so a formatter
    // that took up the process zone would be caught.
    tzset();
    auto en = culture("en-US");
    ASSERT_TRUE(en);
    // New York clocks jump from 02:00 to 03:00 that night. A round trip through that zone would
    // shift 02:30 by an hour.
    LocalDateTime gap = at("2026-03-08T02:30:00");  // does not exist on a New York wall clock
    EXPECT_EQ(iso(en->parse(en->format(gap))), "2026-03-08T02:30:00");
    // An unset TZ and an empty one mean different things, so a variable that was not there is
    // removed again instead of being set to "".
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(Culture, NameFromLocaleVariables) {
    // The first variable that is not empty decides, in the order LC_ALL, LC_TIME, LANG, even when
    // it is POSIX and a later one names a real language. Anything from a dot or an @ on is
    // dropped: sr_RS@latin gives sr-RS.
    struct Case {
        const char *lc_all, *lc_time, *lang, *want;
    } cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de-DE"},
        {"fr_FR.UTF-8", "de_DE.UTF-8", "en_GB.UTF-8", "fr-FR"},
        {"", "de_DE.UTF-8", "en_GB.UTF-8", "de-DE"},  // empty counts as unset
        {nullptr, nullptr, "C", "en-US"},
        {nullptr, nullptr, "C.UTF-8", "en-US"},
        {"POSIX", "de_DE.UTF-8", nullptr, "en-US"},
        {nullptr, nullptr, nullptr, "en-US"},
        {nullptr, nullptr, "", "en-US"},
        {nullptr, nullptr, "sr_RS@latin", "sr-RS"},
        {nullptr, "pt_BR", nullptr, "pt-BR"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(culture_from_locale_vars(c.lc_all, c.lc_time, c.lang), c.want)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_time ? c.lc_time : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

// --- wall-clock arithmetic ----------------------------------------------------------------

TEST(CivilTime, SecondsBetweenAndAddAcrossDayMonthAndYearEnds) {
    struct Case {
        const char* from;
        double seconds;
        const char* to;
    } cases[] = {
        {"2026-12-23T23:59:30", 45, "2026-12-24T00:00:15"},        // midnight
        {"2026-01-31T22:00:00", 3 * 3600, "2026-02-01T01:00:00"},  // month end
        {"2026-02-28T12:00:00", 86400, "2026-03-01T12:00:00"},     // no leap day
        {"2028-02-28T12:00:00", 86400, "2028-02-29T12:00:00"},     // leap day
        {"2026-12-31T23:00:00", 7200, "2027-01-01T01:00:00"},      // year end
        {"2026-03-01T00:00:10", -20, "2026-02-28T23:59:50"},       // backwards
        {"2026-06-01T00:00:00", 30 * 86400, "2026-07-01T00:00:00"},
    };
    // Each row is used three ways: adding the seconds, measuring the gap, and measuring it from
    // the other end with the sign turned.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(format_iso(add_seconds(at(c.from), c.seconds)), c.to);
        EXPECT_EQ(seconds_between(at(c.from), at(c.to)), c.seconds);
        EXPECT_EQ(seconds_between(at(c.to), at(c.from)), -c.seconds);
    }
    // Parts of a second are dropped toward the past.
    EXPECT_EQ(format_iso(add_seconds(at("2026-01-01T00:00:00"), 1.9)), "2026-01-01T00:00:01");
    // Rounding goes down, not toward zero: half a second before midnight is 23:59:59 of the day
    // before.
    EXPECT_EQ(format_iso(add_seconds(at("2026-01-01T00:00:00"), -0.5)), "2025-12-31T23:59:59");
}

TEST(CivilTime, IsoText) {
    EXPECT_EQ(iso(parse_iso("2026-12-23T10:00:00")), "2026-12-23T10:00:00");
    // Seconds may be left out and then count as 0.
    EXPECT_EQ(iso(parse_iso("2026-12-23T10:00")), "2026-12-23T10:00:00");
    // Each field must be plain digits in its place. A signed year such as +026 has the right
    // length and would pass a lenient number reader, and a zone suffix is refused because these
    // times have no zone.
    for (const char* bad : {"", "2026-12-23", "2026-12-23 10:00:00", "2026-13-01T00:00:00",
                            "2026-02-29T00:00:00", "2026-12-23T24:00:00", "2026-12-23T10:00:0x",
                            "+026-12-23T10:00:00", "2026-12-23T10:00:00Z"}) {
        EXPECT_EQ(iso(parse_iso(bad)), "nullopt") << bad;
    }
}

// --- clock --------------------------------------------------------------------------------

TEST(Clock, FixedClockMovesOnlyByAdvance) {
    Clock clock;
    EXPECT_FALSE(clock.is_fixed());
    clock.set(at("2026-12-23T23:59:59"));
    EXPECT_TRUE(clock.is_fixed());
    EXPECT_EQ(format_iso(clock.now()), "2026-12-23T23:59:59");
    // 1/60 has no exact binary form, so the sixty parts may add up to slightly less than 1. The
    // clock must still reach the next second and not stay at 23:59:59.
    for (int i = 0; i < 60; ++i)
        clock.advance(1.0 / 60.0);  // one second of frames
    EXPECT_EQ(format_iso(clock.now()), "2026-12-24T00:00:00");
    // The clock keeps parts of a second: half a second before midnight is shown rounded down, as
    // 23:59:59.
    clock.advance(-0.5);
    EXPECT_EQ(format_iso(clock.now()), "2026-12-23T23:59:59");
    clock.set(at("2026-01-01T00:00:00"));  // set forgets earlier advances
    EXPECT_EQ(format_iso(clock.now()), "2026-01-01T00:00:00");
}

TEST(Clock, SystemClockIsLocalTimeShiftedByAdvance) {
    Clock clock;
    std::time_t raw = std::time(nullptr);
    std::tm tm{};
    localtime_r(&raw, &tm);
    // tm counts years from 1900 and months from 0, while LocalDateTime holds the calendar numbers.
    LocalDateTime sys{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_hour,        tm.tm_min,     tm.tm_sec};
    // The two readings are taken at slightly different moments and may straddle a second, hence
    // the allowance of 2 s.
    EXPECT_LE(std::abs(seconds_between(sys, clock.now())), 2.0);
    // Shifting a running clock does not stop it: it stays an hour ahead of the system and is still
    // not fixed.
    clock.advance(3600);
    EXPECT_LE(std::abs(seconds_between(sys, clock.now()) - 3600), 2.0);
    EXPECT_FALSE(clock.is_fixed());
}

}  // namespace
}  // namespace td
