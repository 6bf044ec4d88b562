/*
 * Puts a fresh Log per test through its level calls and game(), then compares what lines(),
 * game_lines(), the sink and stderr received. Echo is separate from recording: with it off, the
 * lines are still kept and the sink still hears them. The last two tests overfill the log past
 * kMaxLines to see what goes and what stays.
 */
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace td {
namespace {

TEST(Log, LevelsAreRecordedInOrderAndEchoedWithPrefix) {
    Log log;
    testing::internal::CaptureStderr();
    log.debug("d");
    log.info("i");
    log.warning("w");
    log.error("e");
    log.game("Enter the Mission");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[debug] d\n[info] i\n[warning] w\n[error] e\nEnter the Mission\n");

    ASSERT_EQ(log.lines().size(), 5u);
    EXPECT_EQ(log.lines()[2].level, LogLevel::Warning);
    EXPECT_EQ(log.lines()[2].text, "w");
    EXPECT_FALSE(log.lines()[3].game);
    EXPECT_TRUE(log.lines()[4].game);
    EXPECT_EQ(log.game_lines(), std::vector<std::string>{"Enter the Mission"});
}

TEST(Log, QuietLogStillRecordsAndFeedsTheSink) {
    Log log;
    log.set_echo(false);
    std::vector<std::string> seen;
    log.set_sink([&](const LogLine& line) { seen.push_back(line.text); });
    testing::internal::CaptureStderr();
    log.warning("profile moved");
    log.game("crash");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(seen, (std::vector<std::string>{"profile moved", "crash"}));
    EXPECT_TRUE(log.contains("moved"));
    EXPECT_FALSE(log.contains("absent"));
}

TEST(Log, SinkMayLogAgain) {
    Log log;
    log.set_echo(false);
    int depth = 0;
    // The nested calls come back into this same sink; depth is past 0 by then, so they log nothing
    // more. After them the outer line must still be readable, though the vector has grown.
    log.set_sink([&](const LogLine& line) {
        if (depth++ == 0) {
            for (int i = 0; i < 100; ++i)
                log.info("nested");  // grows the vector under us
        }
        EXPECT_FALSE(line.text.empty());
    });
    log.error("outer");
    EXPECT_EQ(log.lines().size(), 101u);
    EXPECT_EQ(log.lines().front().text, "outer");
}

TEST(Log, KeepsOnlyTheMostRecentLines) {
    Log log;
    log.set_echo(false);
    // Each round adds one line to game_lines() but two to lines(), so both pass the cap; the
    // oldest game line left is number total - kMaxLines = 25.
    const int total = static_cast<int>(Log::kMaxLines) + 25;
    for (int i = 0; i < total; ++i) {
        log.info(std::to_string(i));
        log.game("g" + std::to_string(i));
    }
    ASSERT_EQ(log.lines().size(), Log::kMaxLines);
    ASSERT_EQ(log.game_lines().size(), Log::kMaxLines);
    EXPECT_EQ(log.lines().back().text, "g" + std::to_string(total - 1));
    EXPECT_EQ(log.game_lines().front(), "g" + std::to_string(total - Log::kMaxLines));
    EXPECT_EQ(log.game_lines().back(), "g" + std::to_string(total - 1));
}

// A strict run asks the log for its errors at the end: an error pushed out of lines() by later
// chatter still counts, and the first one is what it names.
TEST(Log, CountsEveryErrorAndKeepsTheFirst) {
    Log log;
    log.set_echo(false);
    log.warning("only a warning");
    EXPECT_EQ(log.error_count(), 0u);
    log.error("exception in HeliController.frame: boom");
    // These kMaxLines lines push out the warning and the first error, so the count and
    // first_error() cannot come from searching lines().
    for (size_t i = 0; i < Log::kMaxLines; ++i)
        log.info("chatter");
    log.error("second");
    EXPECT_FALSE(log.contains("boom"));
    EXPECT_EQ(log.error_count(), 2u);
    EXPECT_EQ(log.first_error(), "exception in HeliController.frame: boom");
}

}  // namespace
}  // namespace td
