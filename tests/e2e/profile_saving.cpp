// What a run says of the profile is what its file holds: a full disk, a second game on the same
// profile or a profile of a newer version never pass for a saved reward, and the profile's file
// is a regular file or nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/Samples.h"
#include "tests/support/Touchdown.h"

namespace td {
namespace {

const fs::path kSamples = fs::path(TD_TEST_DATA_DIR) / "samples";

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (auto& l : lines)
        all += l + "\n";
    return all;
}

// A headless run of `script` in this process on the profile at `profile`.
HeadlessResult run_on(const fs::path& profile, const Json& script) {
    Options opt;
    opt.assets = kSamples.string();
    opt.profile = profile.string();
    SessionSetup s;
    s.echo_log = false;
    s.register_classes = register_samples;
    ScriptParse p = parse_script(script.dump(), "script.json");
    EXPECT_TRUE(p.ok());
    s.script = std::move(p.script);
    s.script_name = "script.json";
    return run_headless_session(opt, std::move(s));
}

Json entries_of(const fs::path& profile) {
    Log log;
    log.set_echo(false);
    std::string error;
    auto prefs = Prefs::open(profile, log, &error);
    EXPECT_TRUE(prefs) << error;
    Json out = Json::object();
    if (!prefs) return out;
    for (auto& [key, value] : prefs->entries()) {
        if (auto* i = std::get_if<int32_t>(&value))
            out[key] = *i;
        else
            out[key] = std::get<std::string>(value);
    }
    return out;
}

void save_cash(const fs::path& profile, int32_t cash) {
    Log log;
    log.set_echo(false);
    std::string error;
    auto prefs = Prefs::open(profile, log, &error);
    ASSERT_TRUE(prefs) << error;
    prefs->set_int("p_Cash", cash);
    ASSERT_TRUE(prefs->flush());
}

// The mission's reward, as a script brings it: the run's cash is 140000, the file's 125000.
const Json kReward = {{"scene", "SandboxUI"},
                      {"profile", {{"p_Cash", 140000}, {"padding", std::string(40000, 'p')}}},
                      {"until", {{"frames", 3}}}};

TEST(ProfileSaving, AFullDiskFailsTheRunAndTheSummaryShowsWhatWasSaved) {
    TempDir tmp;
    const fs::path profile = tmp.path / "profile.sqlite";
    save_cash(profile, 125000);
    // The file size limit stands in for a full disk: the profile cannot grow.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = saved;
    full.rlim_cur = static_cast<rlim_t>(fs::file_size(profile));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    HeadlessResult r = run_on(profile, kReward);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(r.exit_code, 1) << joined(r.errors);
    EXPECT_EQ(r.summary["profile"], entries_of(profile));  // exactly what the file holds
    EXPECT_EQ(r.summary["profile"]["p_Cash"], 125000);
    ASSERT_TRUE(r.summary.contains("unsaved"));
    EXPECT_EQ(r.summary["unsaved"], Json({"p_Cash", "padding"}));
    const std::string all = joined(r.errors);
    EXPECT_NE(all.find("profile " + profile.string() + ": 2 value(s) not saved (p_Cash, padding)"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("File too large"), std::string::npos) << all;
}

TEST(ProfileSaving, ARunThatSavesEverythingHasNoUnsavedValues) {
    TempDir tmp;
    const fs::path profile = tmp.path / "profile.sqlite";
    save_cash(profile, 125000);
    HeadlessResult r = run_on(profile, kReward);
    EXPECT_EQ(r.exit_code, 0) << joined(r.errors);
    EXPECT_EQ(r.summary["profile"]["p_Cash"], 140000);
    EXPECT_FALSE(r.summary.contains("unsaved"));
    EXPECT_EQ(r.summary["profile"], entries_of(profile));
}

// Two games on one profile each complete a mission: the second one's reward is not saved, and
// its run says so instead of overwriting the first one's.
TEST(ProfileSaving, ASecondGameOnTheProfileSavesNothingAndFailsItsRun) {
    TempDir tmp;
    const fs::path profile = tmp.path / "profile.sqlite";
    save_cash(profile, 100000);
    Log first_log;
    first_log.set_echo(false);
    std::string error;
    auto first = Prefs::open(profile, first_log, &error);  // the game that opened it first
    ASSERT_TRUE(first) << error;

    HeadlessResult r = run_on(profile, kReward);
    first->set_int("p_Cash", 125000);
    EXPECT_TRUE(first->flush());

    EXPECT_EQ(r.exit_code, 1) << joined(r.errors);
    EXPECT_EQ(r.summary["profile"]["p_Cash"], 100000);  // what it read, not what it earned
    EXPECT_EQ(r.summary["unsaved"], Json({"p_Cash", "padding"}));
    EXPECT_NE(joined(r.errors).find("is open in another game"), std::string::npos)
        << joined(r.errors);
    first.reset();
    EXPECT_EQ(entries_of(profile), Json({{"p_Cash", 125000}}));
}

// The player goes back to an older build: it plays on, says so once, and leaves the file as the
// newer build made it.
TEST(ProfileSaving, ANewerProfileIsPlayedOnAndLeftAsItWas) {
    TempDir tmp;
    const fs::path profile = tmp.path / "profile.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(profile.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE profile(key TEXT PRIMARY KEY, kind INTEGER, int_value "
                           "INTEGER, text_value TEXT);"
                           "INSERT INTO profile VALUES('p_Cash', 0, 125000, NULL);"
                           "PRAGMA application_id = 1413763142; PRAGMA user_version = 2;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const std::string original = slurp(profile);

    RunResult r = run_script({{"scene", "Splash"}, {"until", {{"frames", 30}}}},
                             {"--profile", profile.string()});
    EXPECT_EQ(r.summary()["profile"]["p_Cash"], 125000);
    EXPECT_EQ(slurp(profile), original);
    size_t said = 0;
    for (size_t at = 0; (at = r.err.find("made by a newer version", at)) != std::string::npos; ++at)
        ++said;
    EXPECT_EQ(said, 1u) << r.err;
    for (const auto& e : fs::directory_iterator(tmp.path))
        EXPECT_EQ(e.path().filename().string().find(".broken-"), std::string::npos) << e.path();
}

TEST(ProfileSaving, AProfileThatIsNoRegularFileIsRefusedWithItsName) {
    TempDir tmp;
    const fs::path outside = tmp.write("outside.sqlite", "");
    save_cash(outside, 1);
    const std::string outside_bytes = slurp(outside);
    const fs::path profile = tmp.path / "profile.sqlite";
    save_cash(profile, 2);
    fs::create_symlink(outside, profile.string() + "-journal");
    const bool null_journal_before = fs::exists(fs::symlink_status("/dev/null-journal"));
    struct Case {
        std::string path, says;
    } cases[] = {
        {"/dev/null", "profile /dev/null: is a device, not a file"},
        {profile.string(), "its journal " + profile.string() + "-journal is a symbolic link"},
    };
    for (const Case& c : cases) {
        RunResult r =
            run_script({{"scene", "Splash"}, {"until", {{"frames", 2}}}}, {"--profile", c.path});
        EXPECT_NE(r.exit_code, 0) << c.path;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    if (!null_journal_before) {
        EXPECT_FALSE(fs::exists(fs::symlink_status("/dev/null-journal")));
    }
    EXPECT_EQ(slurp(outside), outside_bytes);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(tmp.path))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"outside.sqlite", "profile.sqlite",
                                               "profile.sqlite-journal"}));
}

}  // namespace
}  // namespace td
