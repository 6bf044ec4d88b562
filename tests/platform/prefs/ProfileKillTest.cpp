// A child process writes and flushes the profile in a loop and is killed with SIGKILL at a
// random moment, over and over. After every kill the profile must open cleanly and hold exactly
// the last flushed state, or the one being flushed when the kill came after its commit.
//
// A second child opens a damaged profile with a journal beside it, which SQLite drops as it
// reads it, and is killed while the profile is moved aside: the next start must still keep both
// files exactly as they were found.
//
// The suite runs a few hundred kills; for thousands:
//   TD_PREFS_KILL_ROUNDS=5000 ./td_tests_platform_prefs --gtest_filter='ProfileKill.*'
// TD_PREFS_KILL_SEED chooses another sequence of kill moments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "tests/support/TempFiles.h"

#include <fstream>

namespace td {
namespace {

namespace fs = std::filesystem;

int env_int(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// The profile as a plain map, to compute what the child should have saved.
struct Expected {
    std::map<std::string, Prefs::Value> values;
    void set_int(std::string_view key, int32_t v) { values[std::string(key)] = v; }
    void set_string(std::string_view key, std::string_view v) {
        values[std::string(key)] = std::string(v);
    }
    void delete_all() { values.clear(); }
};

// The changes of generation k. Every fifth starts with an erase; the long text spans overflow
// pages, so one flush writes many pages that must all land or none.
template <class Profile>
void write_generation(Profile& p, int k) {
    if (k % 5 == 0) p.delete_all();
    p.set_int("gen", k);
    p.set_int("p_Cash", k * 7);
    p.set_string("lastTime", "t" + std::to_string(k) + " \u2708");
    p.set_int("plane_" + std::to_string(k % 6 + 1), k);
    p.set_string("blob", std::string(500 + (k * 811) % 9000, char('a' + k % 26)));
}

// Generations are flushed except every fourth, whose changes go out with the next flush.
bool flushes(int k) {
    return k % 4 != 3;
}

// The profile after the flush of generation k (0: nothing ever saved).
std::map<std::string, Prefs::Value> state_after(int k) {
    Expected e;
    for (int j = std::max(1, k - k % 5); j <= k; ++j)
        write_generation(e, j);
    return e.values;
}

struct Report {
    char what;  // 'B' before a flush, 'E' after it succeeded
    int32_t gen;
};

[[noreturn]] void child(const fs::path& path, int out) {
    Log log;
    log.set_echo(false);
    std::string error;
    auto prefs = Prefs::open(path, log, &error);
    if (!prefs) _exit(2);
    for (int k = prefs->get_int("gen") + 1;; ++k) {
        write_generation(*prefs, k);
        if (!flushes(k)) continue;
        Report before{'B', k};
        if (write(out, &before, sizeof before) != sizeof before) _exit(4);
        if (!prefs->flush()) _exit(3);
        Report after{'E', k};
        if (write(out, &after, sizeof after) != sizeof after) _exit(4);
    }
}

// Microseconds that `f` takes.
template <class F>
int64_t time_us(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 t0)
        .count();
}

TEST(ProfileKill, AKilledWriterLeavesTheLastFlushedOrTheCommittedState) {
    const int rounds = env_int("TD_PREFS_KILL_ROUNDS", 300);
    const int seed = env_int("TD_PREFS_KILL_SEED", 20261224);
    SCOPED_TRACE("TD_PREFS_KILL_SEED=" + std::to_string(seed));
    std::mt19937 rng(static_cast<uint32_t>(seed));
    // Mostly somewhere in a run of flushes; now and then while the child is still opening.
    TempDir tmp("td-prefs-kill");
    const fs::path path = tmp.path / "profile.sqlite";
    // Kill moments span a whole flush, however long the disk takes to sync one.
    const int64_t flush_us = time_us([&] {
        Log log;
        log.set_echo(false);
        std::string error;
        auto prefs = Prefs::open(tmp.path / "timing.sqlite", log, &error);
        ASSERT_TRUE(prefs) << error;
        write_generation(*prefs, 1);
        prefs->flush();
    });
    fs::remove(tmp.path / "timing.sqlite");
    std::uniform_int_distribution<int> late(
        0, static_cast<int>(std::max<int64_t>(2000, 2 * flush_us)));
    std::uniform_int_distribution<int> early(0, 300), pick(0, 7), reports(1, 3);
    int saved = 0;  // generation the profile holds
    int mid_flush = 0;
    int hot_journals = 0;  // kills inside a transaction, rolled back by the next open
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            child(path, fds[1]);
        }
        close(fds[1]);
        int begun = saved, ended = saved;
        auto take = [&](const Report& r) { (r.what == 'B' ? begun : ended) = r.gen; };
        Report r{};
        if (pick(rng) == 0) {
            usleep(static_cast<useconds_t>(early(rng)));  // likely still opening
        } else {
            // From one of the child's first flushes on, however fast this machine is.
            for (int n = reports(rng); n > 0; --n)
                if (read(fds[0], &r, sizeof r) == sizeof r) take(r);
            usleep(static_cast<useconds_t>(late(rng)));
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        while (read(fds[0], &r, sizeof r) == sizeof r)
            take(r);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child stopped by itself, exit status " << WEXITSTATUS(status);

        if (fs::exists(fs::path(path.string() + "-journal"))) ++hot_journals;
        Log log;
        log.set_echo(false);
        std::string error;
        auto prefs = Prefs::open(path, log, &error);
        ASSERT_TRUE(prefs) << error;
        EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
        std::map<std::string, Prefs::Value> found;
        for (auto& [key, value] : prefs->entries())
            found.emplace(key, value);
        const int gen = prefs->get_int("gen");
        if (begun > ended && gen == begun) {
            ++mid_flush;  // killed between the commit and its report
            ASSERT_EQ(found, state_after(begun));
        } else {
            ASSERT_EQ(gen, ended) << "flush begun for " << begun;
            ASSERT_EQ(found, state_after(ended));
        }
        saved = gen;
    }
    RecordProperty("generations", saved);
    RecordProperty("committed_unreported", mid_flush);
    RecordProperty("hot_journals", hot_journals);
    EXPECT_GT(saved, 0) << "the child never got to flush";
    for (const auto& e : fs::directory_iterator(tmp.path)) {
        std::string name = e.path().filename().string();
        EXPECT_EQ(name.find(".broken-"), std::string::npos) << name;
    }
}

// The damaged profile and its journal, as the player's disk holds them.
struct Found {
    std::string profile, journal;
};

Found make_damaged_profile(const fs::path& dir) {
    const fs::path p = dir / "made.sqlite";
    {
        Log log;
        log.set_echo(false);
        std::string error;
        auto prefs = Prefs::open(p, log, &error);
        EXPECT_TRUE(prefs) << error;
        if (!prefs) return {};
        for (int i = 0; i < 200; ++i)
            prefs->set_string("key" + std::to_string(i), std::string(100, 'x'));
        EXPECT_TRUE(prefs->flush());
    }
    Found f;
    f.profile = slurp(p);
    fs::remove(p);
    std::fill_n(f.profile.begin() + 2 * 4096, 4096, '\0');  // a page zeroed
    // A journal SQLite drops (or replays) as soon as it opens the profile.
    f.journal = std::string(4096, '\x5a');
    f.journal.replace(0, 8, "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7");
    return f;
}

// Names in `dir` that start with `prefix` and whose bytes are `bytes`.
int copies_of(const fs::path& dir, const std::string& prefix, const std::string& suffix,
              const std::string& bytes) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        const bool has_suffix =
            name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
        const bool is_journal = name.find("-journal") != std::string::npos;
        if (name.rfind(prefix, 0) == 0 && has_suffix && (suffix.empty() ? !is_journal : true) &&
            slurp(e.path()) == bytes)
            ++n;
    }
    return n;
}

TEST(ProfileKill, AKillWhileADamagedProfileIsMovedAsideLosesNothing) {
    const int rounds = std::max(1, env_int("TD_PREFS_KILL_ROUNDS", 300) / 3);
    const int seed = env_int("TD_PREFS_KILL_SEED", 20261224);
    SCOPED_TRACE("TD_PREFS_KILL_SEED=" + std::to_string(seed));
    std::mt19937 rng(static_cast<uint32_t>(seed));

    TempDir tmp("td-prefs-kill-aside");
    const Found found = make_damaged_profile(tmp.path);
    ASSERT_FALSE(found.profile.empty());
    const fs::path dir = tmp.path / "data";
    const fs::path path = dir / "profile.sqlite";
    const fs::path journal(path.string() + "-journal");
    auto lay_out = [&] {
        fs::remove_all(dir);
        fs::create_directories(dir);
        write_file(path, found.profile);
        write_file(journal, found.journal);
    };
    lay_out();
    // Kill moments span the whole open: snapshot, SQLite's read, the move aside.
    const int64_t open_us = time_us([&] {
        Log log;
        log.set_echo(false);
        std::string error;
        EXPECT_TRUE(Prefs::open(path, log, &error)) << error;
    });
    std::uniform_int_distribution<int> when(0,
                                            static_cast<int>(std::max<int64_t>(500, 2 * open_us)));

    int journal_dropped = 0;  // kills after SQLite had dropped the journal at its name
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        lay_out();
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            char go = 'g';
            if (write(fds[1], &go, 1) != 1) _exit(4);
            Log log;
            log.set_echo(false);
            std::string error;
            auto prefs = Prefs::open(path, log, &error);
            if (!prefs) _exit(2);
            for (;;)
                pause();
        }
        close(fds[1]);
        char go = 0;
        ASSERT_EQ(read(fds[0], &go, 1), 1);
        close(fds[0]);
        usleep(static_cast<useconds_t>(when(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status))
            << "the child stopped by itself, exit status " << WEXITSTATUS(status);
        if (!fs::exists(journal) &&
            copies_of(dir, "profile.sqlite.broken-", "-journal", found.journal) == 0)
            ++journal_dropped;

        Log log;
        log.set_echo(false);
        std::string error;
        auto prefs = Prefs::open(path, log, &error);
        ASSERT_TRUE(prefs) << error;
        EXPECT_FALSE(prefs->detached());
        prefs.reset();
        EXPECT_GE(copies_of(dir, "profile.sqlite.broken-", "", found.profile), 1);
        EXPECT_GE(copies_of(dir, "profile.sqlite.broken-", "-journal", found.journal), 1);
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".opening"), std::string::npos) << e.path();
        if (HasFailure()) break;
    }
    RecordProperty("journal_dropped", journal_dropped);
}

}  // namespace
}  // namespace td
