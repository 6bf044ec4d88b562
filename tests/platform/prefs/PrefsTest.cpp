// The profile store against real files.
//
// Sections (marked "// ---- name ----"):
//   fixture           helpers and the PrefsFile fixture
//   values            flush and reopen, int or text, literal keys, erase all
//   broken files      not ours, damaged, orphan journals, texts that are not UTF-8, names taken
//   unusable places   no path, no regular file, nowhere to write, a read-only folder, a full
//                     disk, a locked file
//   two games         the second plays on a copy; the hold ends with its game
//   other stores      a killed process (the long version is ProfileKillTest.cpp), in memory,
//                     the default path
#include "platform/prefs/Prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "tests/support/TempFiles.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// ---- fixture ----

// Runs SQL on a database file with a connection of its own.
void exec_sql(const fs::path& p, const char* sql) {
    // The database file is created by sqlite3_open if it does not exist yet, so a test can build a
    // whole database from nothing but SQL. The folder must already exist, as SQLite makes no
    // directories.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    // sqlite3_exec runs all statements in the string, split at the semicolons, and stops at the
    // first that fails. The message stays null on success, hence the check before it is printed;
    // sqlite3_free accepts null.
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// Counts the rows that are in the file, through a connection of its own, so it also sees rows that
// Prefs skipped on loading and ignores changes still in memory. The result is -1 when the database
// or the table cannot be read, which no test expects as a count.
int64_t row_count(const fs::path& p) {
    sqlite3* db = nullptr;
    sqlite3_open(p.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    int64_t n = -1;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM profile", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        n = sqlite3_column_int64(st, 0);
    }
    // The statement goes before the connection: sqlite3_close refuses to close while a statement
    // is still open. Finalizing a null statement, left by a failed prepare, does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// Finds the files that were moved aside for this profile: for profile.sqlite, names that start
// with "profile.sqlite.broken-". Journals and WALs moved along with them are left out, so the size
// of the result is the number of databases moved. The folder must exist, or the iterator throws.
std::vector<fs::path> broken_files(const fs::path& profile) {
    std::vector<fs::path> out;
    const std::string prefix = profile.filename().string() + ".broken-";
    for (const auto& e : fs::directory_iterator(profile.parent_path())) {
        std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.find("-journal") == std::string::npos &&
            name.find("-wal") == std::string::npos)
            out.push_back(e.path());
    }
    // Directory order is unspecified, so the paths are sorted to give the same result on each run.
    std::sort(out.begin(), out.end());
    return out;
}

// Leaves a closed profile with one entry behind. The Prefs object dies on return, which ends its
// hold, so the caller's next open is the first game and not a second one. The log is a local one,
// to keep the fixture's log empty for the counts the tests make.
void make_profile_with_cash(const fs::path& p, int32_t cash) {
    Log log;
    log.set_echo(false);
    std::string error;
    auto prefs = Prefs::open(p, log, &error);
    ASSERT_TRUE(prefs) << error;
    prefs->set_int("p_Cash", cash);
    ASSERT_TRUE(prefs->flush());
}

// The names in a folder, sorted.
std::vector<fs::path> listing(const fs::path& dir) {
    // Only file names are kept, without the folder, and links are listed as themselves and not
    // followed. Two listings taken before and after an open can be compared directly to show that
    // nothing was added, renamed or removed.
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

// A child process writes, maybe flushes, tells the parent, and is killed with SIGKILL once
// `while_alive` has run.
void run_child_and_kill(const fs::path& path, bool flush_first,
                        const std::function<void()>& while_alive = {}) {
    // The pipe carries a single byte from child to parent, meaning "the writes are done". Without
    // it the parent could kill the child before it had opened the profile at all.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(ready[0]);
        Log log;
        log.set_echo(false);
        std::string error;
        auto prefs = Prefs::open(path, log, &error);
        // The child leaves with _exit, never by returning or exit(): it is a copy of the test
        // program, and would otherwise run the rest of the tests or flush output buffers inherited
        // from the parent. The codes tell the failures apart: 2 for open, 3 for flush, 4 for the
        // pipe.
        if (!prefs) _exit(2);
        prefs->set_int("p_Cash", 123);
        prefs->set_string("lastTime", "now");
        if (flush_first && !prefs->flush()) _exit(3);
        char ok = 'k';
        if (write(ready[1], &ok, 1) != 1) _exit(4);
        // Waiting here for ever keeps the Prefs object alive, so its destructor never runs and the
        // profile stays held until SIGKILL. The loop is needed because pause() returns after a
        // handled signal.
        for (;;)
            pause();
    }
    // The parent must drop its own copy of the write end. If the child exits early, the read below
    // then returns 0; with the copy still open it would wait for ever.
    close(ready[1]);
    char got = 0;
    ssize_t n = read(ready[0], &got, 1);
    close(ready[0]);
    // The callback runs only after the byte has arrived, so the child surely has the profile open
    // by then, and has flushed it if asked to.
    if (n == 1 && while_alive) while_alive();
    kill(pid, SIGKILL);
    int status = 0;
    // Waiting for the child's end matters for more than the status: once it returns the process is
    // gone with its locks, so a caller can open the profile at once.
    waitpid(pid, &status, 0);
    // The check comes after kill and waitpid so that a failed child is still collected. The
    // assertion ends only this helper, not the test that called it.
    ASSERT_EQ(n, 1) << "child failed, exit status " << WEXITSTATUS(status);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// Gives each test an empty temporary folder and a silent log. The members depend on their order:
// path_ is built from dir_, and dir_ from tmp_. Prefs objects are locals of the tests, so they are
// gone before log_, which they still write to when a flush fails.
class PrefsFile : public testing::Test {
protected:
    void SetUp() override { log_.set_echo(false); }

    // A failed open is recorded as a test failure here, but null is still returned, because a
    // helper cannot end its caller. Tests therefore assert the pointer before they use it.
    std::unique_ptr<Prefs> open() {
        std::string error;
        auto prefs = Prefs::open(path_, log_, &error);
        EXPECT_TRUE(prefs) << error;
        return prefs;
    }

    TempDir tmp_{"td-prefs"};
    fs::path dir_ = tmp_.path;
    // The data folder is not made by the fixture. Tests that put a file there before opening must
    // create it first; the others leave it to Prefs::open.
    fs::path path_ = dir_ / "data" / "profile.sqlite";
    Log log_;
};

// ---- values ----

TEST_F(PrefsFile, FlushedChangesSurviveAReopenUnflushedOnesDoNot) {
    {
        // The block ends the first object's life before the second open. That drops the unflushed
        // changes and also gives up the hold, without which the reopened profile would be a
        // detached copy.
        auto prefs = open();
        ASSERT_TRUE(prefs);
        EXPECT_TRUE(fs::exists(path_));  // parent directory created
        EXPECT_FALSE(prefs->dirty());
        prefs->set_int("p_Cash", 10000);
        prefs->set_int("level_played", -7);
        // The text holds U+202F, a narrow no-break space that takes three bytes in UTF-8, so the
        // round trip also covers text outside ASCII.
        prefs->set_string("lastTime", "12/23/26, 10:00:00\u202FAM");
        EXPECT_TRUE(prefs->dirty());
        EXPECT_EQ(prefs->get_int("p_Cash"), 10000);  // served before any flush
        EXPECT_TRUE(prefs->flush());
        EXPECT_FALSE(prefs->dirty());
        prefs->set_int("p_Cash", 10000);  // unchanged: nothing to write
        EXPECT_FALSE(prefs->dirty());
        prefs->set_int("p_Cash", 9000);  // dropped with the object
        prefs->set_int("Demo", 1);
    }
    auto prefs = open();
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->get_int("p_Cash"), 10000);
    EXPECT_EQ(prefs->get_int("level_played"), -7);
    EXPECT_EQ(prefs->get_string("lastTime"), "12/23/26, 10:00:00\u202FAM");
    EXPECT_FALSE(prefs->has_key("Demo"));
    EXPECT_EQ(prefs->get_int("Demo"), 0);
    EXPECT_EQ(prefs->get_string("Demo"), "");
    // Entries come back ordered by key, not in the order they were written: p_Cash was set first
    // and is listed last.
    auto entries = prefs->entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].first, "lastTime");
    EXPECT_EQ(entries[1].first, "level_played");
    EXPECT_EQ(entries[2].first, "p_Cash");
    EXPECT_EQ(std::get<int32_t>(entries[2].second), 10000);
    EXPECT_FALSE(prefs->dirty());
    EXPECT_TRUE(log_.lines().empty());
}

// Setting a value of the other type replaces the old one under the same key. Asking for the wrong
// type gives the default, 0 or an empty text, and converts nothing.
TEST_F(PrefsFile, AKeyHoldsEitherAnIntOrAText) {
    auto prefs = open();
    ASSERT_TRUE(prefs);
    prefs->set_int("AdStatus", 1);
    EXPECT_EQ(prefs->get_string("AdStatus"), "");
    prefs->set_string("AdStatus", "true");
    EXPECT_EQ(prefs->get_int("AdStatus"), 0);
    EXPECT_EQ(prefs->get_string("AdStatus"), "true");
    // Three writes to one key within a single flush, changing type twice. Only the last may reach
    // the file, and INT32_MIN together with INT32_MAX below covers both ends of the integer range.
    prefs->set_int("SFX", 0);
    prefs->set_string("SFX", "");
    prefs->set_int("SFX", INT32_MIN);
    prefs->set_int("max", INT32_MAX);
    ASSERT_TRUE(prefs->flush());
    prefs.reset();

    prefs = open();
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->get("AdStatus"), std::optional<Prefs::Value>(std::string("true")));
    EXPECT_EQ(prefs->get("SFX"), std::optional<Prefs::Value>(INT32_MIN));
    EXPECT_EQ(prefs->get_int("max"), INT32_MAX);
    // Three keys, three rows: AdStatus, SFX and max. A change of type must rewrite the key's row
    // and not add a second one.
    EXPECT_EQ(row_count(path_), 3);
}

// Keys that would break SQL built by pasting strings, act as wildcards, or differ only by case.
// Two of them need an explicit length: "nul\0inside" is 10 bytes long, and if it were cut at the
// zero byte it would collide with "nul".
TEST_F(PrefsFile, KeysAndTextsAreStoredLiterally) {
    const std::vector<std::string> keys = {
        "plane_1",
        "Plane_1",  // keys are case-sensitive
        "it's",    "\"quoted\"", "x'); DROP TABLE profile; --",  "%_*",
        "",        "ключ ✈",     std::string("nul\0inside", 10), std::string("nul", 3),
    };
    {
        auto prefs = open();
        ASSERT_TRUE(prefs);
        for (size_t i = 0; i < keys.size(); ++i) {
            // Each key stores its own index, so two keys that were merged or swapped show up as a
            // wrong number. The ten keys and their "#text" partners make 20 entries.
            prefs->set_int(keys[i], static_cast<int32_t>(i));
            prefs->set_string(keys[i] + "#text", keys[i] + "'; --");
        }
        ASSERT_TRUE(prefs->flush());
    }
    auto prefs = open();
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->entries().size(), keys.size() * 2);
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(prefs->get_int(keys[i]), static_cast<int32_t>(i)) << keys[i];
        EXPECT_EQ(prefs->get_string(keys[i] + "#text"), keys[i] + "'; --") << keys[i];
    }
}

TEST_F(PrefsFile, DeleteAllThenFlushRemovesEveryRowEvenUnreadableOnes) {
    {
        auto prefs = open();
        ASSERT_TRUE(prefs);
        prefs->set_int("a", 1);
        prefs->set_string("b", "x");
        ASSERT_TRUE(prefs->flush());
    }
    // Rows this build cannot make sense of are skipped with a warning, not fatal.
    exec_sql(path_,
             "INSERT INTO profile VALUES('huge', 0, 9999999999, NULL);"
             "INSERT INTO profile VALUES('odd', 7, 1, NULL);"
             "INSERT INTO profile VALUES('notext', 1, NULL, NULL);");
    auto prefs = open();
    ASSERT_TRUE(prefs);
    // The file now has five rows, of which only "a" and "b" can be read. 9999999999 is above the
    // largest 32-bit value, 2147483647, and is refused rather than cut down to fit.
    EXPECT_EQ(prefs->entries().size(), 2u);
    EXPECT_TRUE(log_.contains("entry \"huge\": int_value is not a 32-bit integer; ignored"));
    EXPECT_TRUE(log_.contains("entry \"odd\": unknown kind 7"));
    EXPECT_TRUE(log_.contains("entry \"notext\": text_value is not a text"));

    prefs->delete_all();
    EXPECT_FALSE(prefs->has_key("a"));
    EXPECT_TRUE(prefs->dirty());
    ASSERT_TRUE(prefs->flush());
    // Zero rows proves that the erase works on the table and not on the list of loaded keys:
    // deleting just "a" and "b" would leave the three skipped rows behind.
    EXPECT_EQ(row_count(path_), 0);

    prefs->set_int("a", 2);  // a write after the erase survives it
    prefs->delete_all();
    prefs->set_int("c", 3);
    ASSERT_TRUE(prefs->flush());
    prefs.reset();
    prefs = open();
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->entries().size(), 1u);
    EXPECT_EQ(prefs->get_int("c"), 3);
}

// ---- broken files ----

TEST_F(PrefsFile, AFileThatIsNotOurProfileIsMovedAsideAndAFreshOneStarts) {
    // Each case makes one kind of file at the profile path and names the reason that the log must
    // give for moving it.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* reason;
    } cases[] = {
        {"garbage", [](const fs::path& p) { write_file(p, std::string(3000, 'z')); },
         "not a readable SQLite database"},
        {"short garbage", [](const fs::path& p) { write_file(p, "hello"); },
         "not a readable SQLite database"},
        {"foreign database",
         [](const fs::path& p) { exec_sql(p, "CREATE TABLE contacts(name TEXT);"); },
         "another program"},
        {"ours without the table",
         [](const fs::path& p) {
             // The application id is the one the newer-version test also uses for a profile of
             // ours, and the version is 1. Identity and version therefore pass, and only the table
             // is left to object to.
             exec_sql(p,
                      "CREATE TABLE other(x); PRAGMA application_id = 1413763142;"
                      "PRAGMA user_version = 1;");
         },
         "no usable profile table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder with a log of its own. Files moved aside by the
        // case before would otherwise upset the counts of exactly one broken file and one log
        // line.
        fs::remove_all(path_.parent_path());
        fs::create_directories(path_.parent_path());
        c.make(path_);
        // The bytes are read before Prefs touches the file, to show below that the moved file is
        // the same to the last byte.
        const std::string original = slurp(path_);
        Log log;
        log.set_echo(false);
        std::string error;
        auto prefs = Prefs::open(path_, log, &error);
        ASSERT_TRUE(prefs) << error;
        EXPECT_TRUE(prefs->entries().empty());

        auto moved = broken_files(path_);
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(slurp(moved[0]), original);  // nothing lost
        ASSERT_EQ(log.lines().size(), 1u);
        const LogLine& line = log.lines()[0];
        EXPECT_EQ(line.level, LogLevel::Warning);
        EXPECT_NE(line.text.find(path_.string() + " is not a Touchdown profile"), std::string::npos)
            << line.text;
        EXPECT_NE(line.text.find("moved it to " + moved[0].string()), std::string::npos)
            << line.text;
        EXPECT_NE(line.text.find(c.reason), std::string::npos) << line.text;

        prefs->set_int("p_Cash", 10000);
        ASSERT_TRUE(prefs->flush());
        // The replacement is closed and opened again to show that it is recognised as a proper
        // profile: the value is there, and the log still has just the one line from the first
        // open.
        prefs.reset();
        prefs = Prefs::open(path_, log, &error);
        ASSERT_TRUE(prefs) << error;
        EXPECT_EQ(prefs->get_int("p_Cash"), 10000);
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

// The player goes back to an older build: the newer profile is played on, and left as it was
// for the build that made it.
TEST_F(PrefsFile, AProfileOfANewerVersionIsReadButNeverWritten) {
    // Both cases carry our application id with a version above 1. The first has the known columns
    // plus an extra one, which must not prevent reading; the second has no profile table, so the
    // game starts with no entries but must still leave the file alone.
    struct Case {
        const char* what;
        const char* sql;
        std::map<std::string, Prefs::Value> read;
    } cases[] = {
        {"rows this version can read",
         "CREATE TABLE profile(key TEXT PRIMARY KEY, kind INTEGER, int_value INTEGER,"
         " text_value TEXT, extra BLOB);"
         "INSERT INTO profile VALUES('p_Cash', 0, 125000, NULL, x'01');"
         "INSERT INTO profile VALUES('AdStatus', 1, NULL, 'true', NULL);"
         "PRAGMA application_id = 1413763142; PRAGMA user_version = 2;",
         {{"p_Cash", 125000}, {"AdStatus", std::string("true")}}},
        {"a table this version cannot read",
         "CREATE TABLE entries(name TEXT, value ANY);"
         "INSERT INTO entries VALUES('p_Cash', 125000);"
         "PRAGMA application_id = 1413763142; PRAGMA user_version = 7;",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(path_.parent_path());
        fs::create_directories(path_.parent_path());
        exec_sql(path_, c.sql);
        const std::string original = slurp(path_);
        Log log;
        log.set_echo(false);
        {
            // The block closes the profile before the bytes are compared, so anything written on
            // closing would be noticed too.
            std::string error;
            auto prefs = Prefs::open(path_, log, &error);
            ASSERT_TRUE(prefs) << error;
            EXPECT_TRUE(prefs->detached());
            std::map<std::string, Prefs::Value> read;
            for (auto& [key, value] : prefs->entries())
                read.emplace(key, value);
            EXPECT_EQ(read, c.read);
            // A write, an erase and another write, each of which would change the file if flushed.
            // In memory they act as usual and only level_Unlocked is left, yet flush() reports
            // failure because the object is detached.
            prefs->set_int("p_Cash", 140000);
            prefs->delete_all();
            prefs->set_int("level_Unlocked", 2);
            EXPECT_FALSE(prefs->flush());
            EXPECT_EQ(prefs->get_int("level_Unlocked"), 2);  // the game plays on
            EXPECT_FALSE(prefs->unsaved_keys().empty());
            EXPECT_NE(prefs->save_error().find("newer version"), std::string::npos);
        }
        EXPECT_EQ(slurp(path_), original);
        EXPECT_TRUE(broken_files(path_).empty());
        ASSERT_EQ(log.lines().size(), 1u);  // one message, not one per flush
        EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
        EXPECT_NE(log.lines()[0].text.find(path_.string() +
                                           " was made by a newer version of the game (schema"),
                  std::string::npos)
            << log.lines()[0].text;
        EXPECT_NE(log.lines()[0].text.find("never writes"), std::string::npos);
    }
}

// A profile of ours with enough rows to span several pages.
void make_big_profile(const fs::path& p) {
    // 200 texts of 100 bytes are 20000 bytes before any overhead, which is more than four pages of
    // 4096. The tests that damage pages 2 and 3, counted from 0, rely on that.
    Log log;
    log.set_echo(false);
    std::string error;
    auto prefs = Prefs::open(p, log, &error);
    ASSERT_TRUE(prefs) << error;
    for (int i = 0; i < 200; ++i)
        prefs->set_string("key" + std::to_string(i), std::string(100, 'x'));
    ASSERT_TRUE(prefs->flush());
}

// Overwrites one whole page (4096 bytes, SQLite's default) with `byte`.
void damage_page(const fs::path& p, int page, char byte) {
    // Pages are counted from 0 here, so page 3 is bytes 12288 to 16383, and page 0 would be the
    // one with the database header. The size check keeps the fill inside the string. The file
    // keeps its length, so only its contents give the damage away.
    std::string bytes = slurp(p);
    ASSERT_GE(bytes.size(), size_t(page + 1) * 4096);
    std::fill_n(bytes.begin() + page * 4096, 4096, byte);
    write_file(p, bytes);
}

// A broken database and the files beside it have to be moved together and unchanged. Opening it in
// place with SQLite could replay or delete a journal, so the test compares the bytes of each file
// with what lay there before the open.
TEST_F(PrefsFile, ADamagedProfileIsMovedAsideWithItsJournalExactlyAsFound) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::vector<std::string> sides;  // files beside it: "-journal", "-wal"
        const char* message;
    } cases[] = {
        {"a page overwritten",
         [](const fs::path& p) { damage_page(p, 3, '\xff'); },
         {},
         "is damaged (damaged: "},
        {"a page zeroed, with an orphan journal",
         [](const fs::path& p) { damage_page(p, 2, '\0'); },
         {"-journal"},
         "is damaged (damaged: "},
        {"cut short, with an orphan journal",
         [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); },
         {"-journal"},
         "is damaged"},
        {"garbage with an orphan journal",
         [](const fs::path& p) { write_file(p, std::string(8192, 'g')); },
         {"-journal"},
         "is not a Touchdown profile"},
        {"another program's database with its WAL",
         [](const fs::path& p) {
             // The big profile is emptied first, because SQLite takes a file of zero bytes for a
             // new database. Its own WAL is removed when the connection closes, so the "-wal" file
             // that this case needs is written by the loop below.
             write_file(p, "");
             exec_sql(p, "PRAGMA journal_mode=WAL; CREATE TABLE contacts(name TEXT);");
         },
         {"-wal"},
         "is not a Touchdown profile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(path_.parent_path());
        make_big_profile(path_);
        c.make(path_);
        // Remembers the bytes of each file by the suffix added to the profile path. The first
        // entry has no suffix and is the database itself, which lets one loop check the database
        // and its side files alike.
        std::map<std::string, std::string> found = {{"", slurp(path_)}};
        for (const std::string& side : c.sides) {
            // A journal SQLite would replay (or drop) if it were left beside the profile.
            std::string journal(4096, '\x5a');
            journal.replace(0, 8, "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7");
            write_file(fs::path(path_.string() + side), journal);
            found[side] = journal;
        }

        Log log;
        log.set_echo(false);
        std::string error;
        auto prefs = Prefs::open(path_, log, &error);
        ASSERT_TRUE(prefs) << error;
        EXPECT_TRUE(prefs->entries().empty());

        auto moved = broken_files(path_);
        ASSERT_EQ(moved.size(), 1u);
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string& line = log.lines()[0].text;
        EXPECT_NE(line.find(path_.string() + " " + c.message), std::string::npos) << line;
        EXPECT_NE(line.find("moved it to " + moved[0].string()), std::string::npos) << line;
        // A side file keeps its suffix after the new name, so "profile.sqlite-journal" ends up
        // beside the moved database as its "-journal". It must also be gone from the old place,
        // where SQLite would take it for the fresh profile's, and the log line must name it.
        for (const auto& [side, bytes] : found) {
            fs::path kept(moved[0].string() + side);
            EXPECT_EQ(slurp(kept), bytes) << kept;  // nothing replayed into it, nothing lost
            if (!side.empty()) {
                EXPECT_NE(line.find(kept.string()), std::string::npos) << line;
                EXPECT_FALSE(fs::exists(fs::path(path_.string() + side))) << side;
            }
        }
        // No file with ".opening" in its name may stay in the folder once open() has returned,
        // even when the database was found to be broken.
        for (const auto& e : fs::directory_iterator(path_.parent_path()))
            EXPECT_EQ(e.path().string().find(".opening"), std::string::npos) << e.path();

        prefs->set_int("p_Cash", 10000);
        ASSERT_TRUE(prefs->flush());
        prefs.reset();
        prefs = Prefs::open(path_, log, &error);
        ASSERT_TRUE(prefs) << error;
        EXPECT_EQ(prefs->entries().size(), 1u);
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

// Each byte that is not part of a valid sequence becomes one U+FFFD, and good characters around it
// stay. Values are repaired, but a bad key drops its entry, since a repaired key would be a
// different key. CAST from a blob is what gets such bytes into a text column.
TEST_F(PrefsFile, TextsThatAreNotUtf8AreRepairedOnReading) {
    {
        auto prefs = open();
        ASSERT_TRUE(prefs);
        prefs->set_string("fine", "ключ ✈ \u202F");
        ASSERT_TRUE(prefs->flush());
    }
    exec_sql(path_,
             "INSERT INTO profile VALUES('lastTime', 1, NULL, CAST(X'31C3283AEDA0803A' AS TEXT));"
             "INSERT INTO profile VALUES('cut', 1, NULL, CAST(X'41E29C' AS TEXT));"
             "INSERT INTO profile VALUES('long', 1, NULL, CAST(X'C0AFF4908080' AS TEXT));"
             "INSERT INTO profile VALUES(CAST(X'6BFF' AS TEXT), 0, 5, NULL);");
    auto prefs = open();
    ASSERT_TRUE(prefs);
    const std::string bad = "\xEF\xBF\xBD";
    EXPECT_EQ(prefs->get_string("fine"), "ключ ✈ \u202F");
    // Traced through the bytes: 31 is "1"; C3 opens a two-byte character but 28 does not continue
    // it, so C3 alone is replaced; 28 3A are "(:". ED A0 80 would encode a surrogate, which UTF-8
    // forbids, giving three replacements, and 3A is the last ":".
    EXPECT_EQ(prefs->get_string("lastTime"), "1" + bad + "(:" + bad + bad + bad + ":");
    // 41 is "A"; E2 9C are the first two bytes of a three-byte character whose end is cut off, so
    // two replacements follow.
    EXPECT_EQ(prefs->get_string("cut"), "A" + bad + bad);
    // C0 AF is an overlong form of "/", and F4 90 80 80 lies beyond U+10FFFF, the last code point.
    // Two bytes and four bytes give six replacements.
    EXPECT_EQ(prefs->get_string("long"), bad + bad + bad + bad + bad + bad);
    EXPECT_EQ(prefs->entries().size(), 4u);  // the key that is not UTF-8 is left out
    EXPECT_TRUE(log_.contains("entry \"lastTime\": text_value is not valid UTF-8"));
    EXPECT_TRUE(log_.contains("entry \"k" + bad + "\": the key is not valid UTF-8; ignored"));

    // What a headless run's summary does with the profile and the log.
    nlohmann::json summary;
    // std::get throws for an integer, but the four entries left are all texts; the only integer
    // row was the one with the bad key.
    for (const auto& [key, value] : prefs->entries())
        summary["profile"][key] = std::get<std::string>(value);
    for (const LogLine& line : log_.lines())
        summary["log"].push_back(line.text);
    // By default the JSON library throws on dumping a string that is not valid UTF-8. The log
    // lines are included because they quote the bad key, which therefore has to be repaired there
    // as well.
    EXPECT_NO_THROW(summary.dump());
}

// Each round writes garbage over the good profile of the round before, so three files are moved
// aside in quick succession. Their names must differ even so, or a later move would destroy an
// earlier file.
TEST_F(PrefsFile, MovingAsideNeverOverwritesAnEarlierBrokenFile) {
    fs::create_directories(path_.parent_path());
    for (int i = 0; i < 3; ++i) {
        write_file(path_, "garbage " + std::to_string(i));
        write_file(fs::path(path_.string() + "-journal"), "stale journal " + std::to_string(i));
        auto prefs = open();
        ASSERT_TRUE(prefs);
        prefs->set_int("n", i);
        ASSERT_TRUE(prefs->flush());
        // A stale journal is moved or dropped, never replayed into the fresh profile.
        EXPECT_FALSE(fs::exists(fs::path(path_.string() + "-journal")));
    }
    auto moved = broken_files(path_);
    ASSERT_EQ(moved.size(), 3u);
    std::vector<std::string> contents;
    for (const auto& p : moved)
        contents.push_back(slurp(p));
    // The contents are sorted because nothing here promises that the names sort in the order of
    // the moves.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"garbage 0", "garbage 1", "garbage 2"}));
    auto prefs = open();
    ASSERT_TRUE(prefs);
    // The garbage was written before each open, so the last round's fresh profile, with n = 2, is
    // the one still in place.
    EXPECT_EQ(prefs->get_int("n"), 2);
}

// SQLite treats a file of zero bytes as an empty database, so there is nothing to preserve: it is
// filled in place, with no file moved aside and no log line.
TEST_F(PrefsFile, AnEmptyFileIsANewProfile) {
    fs::create_directories(path_.parent_path());
    write_file(path_, "");
    auto prefs = open();
    ASSERT_TRUE(prefs);
    prefs->set_string("AdStatus", "true");
    ASSERT_TRUE(prefs->flush());
    EXPECT_TRUE(broken_files(path_).empty());
    EXPECT_TRUE(log_.lines().empty());
    EXPECT_EQ(row_count(path_), 1);
}

// ---- unusable places ----

TEST_F(PrefsFile, NoProfileAtAnUnusablePathIsAnError) {
    // A folder and an empty path can never become a profile, so open() returns null with an error.
    // That differs from a path that merely cannot be written now, for which the game goes on in
    // memory.
    for (const fs::path& p : {dir_, fs::path()}) {
        std::string error;
        EXPECT_FALSE(Prefs::open(p, log_, &error)) << p;
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find("profile " + p.string()), std::string::npos) << error;
    }
}

// SQLite would write "<path>-journal" beside a device and copy through a link: a profile, and
// each file beside it, is a regular file or nothing at all.
TEST_F(PrefsFile, APathOrJournalThatIsNoRegularFileIsRefused) {
    // The file lies beside the data folder, not in it, so clearing that folder for each case
    // leaves it alone. Any write that followed a link would change its text.
    const fs::path outside = dir_ / "outside.txt";
    struct Case {
        const char* what;
        std::function<fs::path()> make;  // the profile path to open
        const char* says;
    } cases[] = {
        {"the null device", [] { return fs::path("/dev/null"); }, "is a device, not a file"},
        {"a link to a file",
         [&] {
             fs::create_symlink(outside, path_);
             return path_;
         },
         "is a symbolic link, not a file"},
        {"a dangling link",
         [&] {
             fs::create_symlink(dir_ / "nowhere.sqlite", path_);
             return path_;
         },
         "is a symbolic link, not a file"},
        {"a FIFO",
         [&] {
             // Opening a FIFO just for reading waits until a writer comes. The kind of file must
             // therefore be checked before it is opened, or the test would hang here.
             mkfifo(path_.c_str(), 0644);
             return path_;
         },
         "is a FIFO, not a file"},
        {"a journal linking out",
         [&] {
             // The profile itself is valid in this case and the two after it, so the refusal can
             // only come from the file beside it.
             make_profile_with_cash(path_, 5);
             fs::create_symlink(outside, path_.string() + "-journal");
             return path_;
         },
         "-journal is a symbolic link, not a file"},
        {"a journal that is a FIFO",
         [&] {
             make_profile_with_cash(path_, 5);
             mkfifo((path_.string() + "-journal").c_str(), 0644);
             return path_;
         },
         "-journal is a FIFO, not a file"},
        {"a WAL that is a folder",
         [&] {
             make_profile_with_cash(path_, 5);
             fs::create_directory(path_.string() + "-wal");
             return path_;
         },
         "-wal is a folder, not a file"},
    };
    // symlink_status looks at the name itself, so a dangling link counts as existing too. A file
    // that was there before the test is remembered and not blamed on Prefs.
    const bool null_journal_before = fs::exists(fs::symlink_status("/dev/null-journal"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(path_.parent_path());
        fs::create_directories(path_.parent_path());
        write_file(outside, "the player's notes");
        const fs::path p = c.make();
        // Taken after the case has set up its files and before the open, so any difference
        // afterwards is the work of Prefs::open.
        const std::vector<fs::path> before = listing(path_.parent_path());
        std::string error;
        EXPECT_FALSE(Prefs::open(p, log_, &error));
        EXPECT_NE(error.find("profile " + p.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(listing(path_.parent_path()), before);  // nothing made, copied or moved
        EXPECT_EQ(slurp(outside), "the player's notes");
    }
    if (!null_journal_before) {
        EXPECT_FALSE(fs::exists(fs::symlink_status("/dev/null-journal")));
    }
    EXPECT_EQ(listing(dir_).size(), 2u);  // data/ and outside.txt
}

// The error lines of the log; the player is told once per run of failures.
std::vector<std::string> errors(const Log& log) {
    // Filters by level because the log also holds warnings and the "saved again" message, which
    // must not count as failures.
    std::vector<std::string> out;
    for (const LogLine& line : log.lines())
        if (line.level == LogLevel::Error) out.push_back(line.text);
    return out;
}

TEST_F(PrefsFile, WithNowhereToWriteTheGameGoesOnInMemoryAndSavesWhenItCan) {
    // A folder that cannot be made, even by root: its "parent" is a plain file.
    write_file(dir_ / "blocked", "x");
    const fs::path path = dir_ / "blocked" / "profile.sqlite";
    std::string error;
    auto prefs = Prefs::open(path, log_, &error);
    ASSERT_TRUE(prefs) << error;
    // The failure is reported at open, before anything was changed, so the player knows early. The
    // two failed flushes below belong to the same run of failures and add no line.
    ASSERT_EQ(errors(log_).size(), 1u);
    const std::string message = errors(log_)[0];
    EXPECT_NE(message.find("profile " + path.string() + ": cannot save ("), std::string::npos)
        << message;
    EXPECT_NE(message.find("goes on with its values in memory"), std::string::npos) << message;

    prefs->set_int("p_Cash", 500000);
    prefs->set_string("lastTime", "now");
    EXPECT_FALSE(prefs->flush());
    EXPECT_FALSE(prefs->flush());
    EXPECT_TRUE(prefs->dirty());
    EXPECT_EQ(prefs->get_int("p_Cash"), 500000);
    EXPECT_EQ(errors(log_).size(), 1u);  // still the one message
    EXPECT_EQ(slurp(dir_ / "blocked"), "x");

    // With the plain file gone the folder can be made. The next flush has to create folder and
    // database and write everything that was kept in memory, without the object being opened
    // again.
    fs::remove(dir_ / "blocked");
    EXPECT_TRUE(prefs->flush());
    EXPECT_FALSE(prefs->dirty());
    EXPECT_TRUE(log_.contains("profile " + path.string() + ": saved again"));
    prefs.reset();
    prefs = Prefs::open(path, log_, &error);
    ASSERT_TRUE(prefs) << error;
    EXPECT_EQ(prefs->get_int("p_Cash"), 500000);
    EXPECT_EQ(prefs->get_string("lastTime"), "now");
    EXPECT_EQ(errors(log_).size(), 1u);
}

TEST_F(PrefsFile, AReadOnlyFolderOrFileKeepsChangesPendingUntilItIsWritable) {
    // Root ignores permissions: run as nobody then, in a folder nobody owns.
    struct RunAs {
        bool dropped = false;
        // Goes back to root however the test ends, by a skip or a failed assertion too. If that
        // fails the program aborts, because the tests after this one would run as the wrong user.
        ~RunAs() {
            if (dropped && seteuid(0) != 0) std::abort();
        }
    } run_as;
    const fs::path folder = path_.parent_path();
    fs::create_directories(folder);
    if (geteuid() == 0) {
        const uid_t nobody = 65534;
        // The order matters: only root may give files away, so both chown calls come before
        // seteuid. If any step fails, dropped stays false, the test goes on as root and the probe
        // below skips it.
        run_as.dropped = ::chown(dir_.c_str(), nobody, nobody) == 0 &&
                         ::chown(folder.c_str(), nobody, nobody) == 0 && seteuid(nobody) == 0;
    }
    // Declared after run_as and so destroyed before it, while the process is still the user that
    // owns the files. The error_code overloads keep the destructor from throwing, and the folder
    // has to be writable again before it can be cleaned up.
    struct Restore {
        fs::path folder, file;
        ~Restore() {
            std::error_code ec;
            fs::permissions(folder, fs::perms::owner_all, ec);
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ec);
        }
    } restore{folder, path_};
    // The execute bit stays on the folder because without it the files inside could not be reached
    // at all. Only making and removing names in it is forbidden.
    const fs::perms read_only_folder = fs::perms::owner_read | fs::perms::owner_exec;
    const fs::perms read_only_file = fs::perms::owner_read;

    for (const fs::path& locked : {folder, path_}) {
        SCOPED_TRACE(locked == folder ? "read-only folder" : "read-only file");
        fs::remove(path_);
        // Both rounds share log_, so each one counts from where the last stopped. Its two failed
        // flushes must add exactly one error.
        const size_t errors_before = errors(log_).size();
        {
            auto prefs = open();
            ASSERT_TRUE(prefs);
            prefs->set_int("p_Cash", 1);
            ASSERT_TRUE(prefs->flush());
        }
        fs::permissions(locked, locked == folder ? read_only_folder : read_only_file);
        // Tries whether the lock really works, by opening for append, which changes no existing
        // contents. If it succeeds the user is exempt from permissions and the test would prove
        // nothing.
        if (std::FILE* probe =
                std::fopen((locked == folder ? folder / "probe" : path_).c_str(), "a")) {
            std::fclose(probe);
            GTEST_SKIP() << "permissions are not enforced for this user";
        }
        auto prefs = open();
        ASSERT_TRUE(prefs);
        EXPECT_EQ(prefs->get_int("p_Cash"), 1);  // reading needs no journal
        prefs->set_int("p_Cash", 2);
        EXPECT_FALSE(prefs->flush());
        prefs->set_int("Demo", 1);
        EXPECT_FALSE(prefs->flush());
        EXPECT_EQ(errors(log_).size(), errors_before + 1);

        fs::permissions(locked, locked == folder ? fs::perms::owner_all
                                                 : fs::perms::owner_read | fs::perms::owner_write);
        // The same object must now succeed: an attempt that failed may not tie it to a read-only
        // file. Both changes are still pending, the one before the first failure and the one made
        // between the two.
        EXPECT_TRUE(prefs->flush());
        prefs.reset();
        prefs = open();
        ASSERT_TRUE(prefs);
        EXPECT_EQ(prefs->get_int("p_Cash"), 2);
        EXPECT_EQ(prefs->get_int("Demo"), 1);
    }
}

TEST_F(PrefsFile, AFullDiskKeepsChangesPendingAndTheFileIntact) {
    {
        auto prefs = open();
        ASSERT_TRUE(prefs);
        prefs->set_int("p_Cash", 1);
        ASSERT_TRUE(prefs->flush());
    }
    auto prefs = open();
    ASSERT_TRUE(prefs);
    // The file size limit stands in for a full disk: writes past it fail like ENOSPC does.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the limit sends SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with EFBIG instead, which is the "File too large" looked for below.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = saved;
    // The limit is the present size of the file, so pages can be rewritten but the file cannot
    // grow. Only the soft limit is lowered, because a process may raise that one again.
    full.rlim_cur = static_cast<rlim_t>(fs::file_size(path_));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    prefs->set_int("p_Cash", 2);
    prefs->set_string("lastTime", std::string(20000, 't'));  // needs new pages
    // The results are stored and checked later, after the limit has been lifted. The limit holds
    // for the whole process, so a test report written to a file could run into it as well.
    const bool full_flush = prefs->flush();
    const bool second_flush = prefs->flush();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(full_flush);
    EXPECT_FALSE(second_flush);
    EXPECT_EQ(errors(log_).size(), 1u);
    EXPECT_EQ(prefs->get_int("p_Cash"), 2);
    // Told apart: what the file holds, and what is only in memory.
    EXPECT_EQ(prefs->unsaved_keys(), (std::vector<std::string>{"lastTime", "p_Cash"}));
    // saved_entries() still shows the last good save, p_Cash = 1, while get_int gives 2. The
    // failed flush must not have changed what the object believes to be in the file.
    ASSERT_EQ(prefs->saved_entries().size(), 1u);
    EXPECT_EQ(prefs->saved_entries()[0].second, Prefs::Value(1));
    EXPECT_NE(prefs->save_error().find("File too large"), std::string::npos) << prefs->save_error();
    // What was saved before is still there, undamaged.
    EXPECT_EQ(row_count(path_), 1);
    EXPECT_TRUE(prefs->flush());
    EXPECT_TRUE(prefs->unsaved_keys().empty());
    EXPECT_TRUE(prefs->save_error().empty());
    EXPECT_EQ(prefs->saved_entries().size(), 2u);
    prefs.reset();
    prefs = open();
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->get_int("p_Cash"), 2);
    EXPECT_EQ(prefs->get_string("lastTime").size(), 20000u);
    EXPECT_TRUE(broken_files(path_).empty());
}

TEST_F(PrefsFile, AFailedFlushIsLoggedAndRetriedLater) {
    auto prefs = open();
    ASSERT_TRUE(prefs);
    prefs->set_int("p_Cash", 500000);

    // Another connection holds the write lock, so this flush cannot get it.
    sqlite3* other = nullptr;
    // BEGIN IMMEDIATE takes the write lock at once, without needing a write. The hold that marks a
    // second game does not stop a plain SQLite connection, so flush() has to cope with the lock
    // being taken.
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(prefs->flush());
    EXPECT_TRUE(prefs->dirty());
    // Asserted, not just expected, since back() on an empty list is undefined.
    ASSERT_FALSE(log_.lines().empty());
    EXPECT_EQ(log_.lines().back().level, LogLevel::Error);
    EXPECT_NE(log_.lines().back().text.find(path_.string()), std::string::npos);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(prefs->flush());
    EXPECT_FALSE(prefs->dirty());
    prefs.reset();
    prefs = open();
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->get_int("p_Cash"), 500000);
}

// ---- two games ----

// Two games on one profile each complete a mission: the second to open it says so and plays
// on a copy, and the first one's reward is what the file keeps.
TEST_F(PrefsFile, ASecondGameOnAProfilePlaysOnACopyAndNeverOverwritesTheFirst) {
    // Both profiles are opened in one process, so the hold has to tell two objects apart and not
    // merely two processes.
    make_profile_with_cash(path_, 100000);
    auto first = open();
    auto second = open();
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->detached());
    EXPECT_TRUE(second->detached());
    EXPECT_EQ(second->get_int("p_Cash"), 100000);
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_EQ(log_.lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log_.lines()[0].text.find("profile " + path_.string() + " is open in another game"),
              std::string::npos)
        << log_.lines()[0].text;

    first->set_int("p_Cash", 115000);
    first->set_int("level_Unlocked", 2);
    EXPECT_TRUE(first->flush());
    second->set_int("p_Cash", 125000);
    second->set_int("level_Unlocked", 3);
    EXPECT_FALSE(second->flush());
    EXPECT_EQ(second->get_int("p_Cash"), 125000);  // its player goes on with it
    EXPECT_EQ(second->unsaved_keys(), (std::vector<std::string>{"level_Unlocked", "p_Cash"}));
    // An erase on the copy must stay in memory like any other change. If it reached the file, the
    // first game's 115000 would be gone at the last check.
    second->delete_all();
    EXPECT_FALSE(second->flush());
    EXPECT_EQ(log_.lines().size(), 1u);  // said once
    second.reset();
    first.reset();

    auto after = open();
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->detached());
    EXPECT_EQ(after->get_int("p_Cash"), 115000);
    EXPECT_EQ(after->get_int("level_Unlocked"), 2);
}

// The hold dies with the game that had it, killed or not: the next game writes again.
TEST_F(PrefsFile, AGameThatDiesLetsTheNextOneHaveTheProfile) {
    // The lambda runs while the child still holds the profile, so this open gets a detached copy.
    // The child has flushed, which is why 123 can be read. The copy is released when the lambda
    // returns, before the child is killed.
    run_child_and_kill(path_, true, [&] {
        auto meanwhile = open();
        ASSERT_TRUE(meanwhile);
        EXPECT_TRUE(meanwhile->detached());
        EXPECT_EQ(meanwhile->get_int("p_Cash"), 123);  // what the other game saved
    });
    auto prefs = open();
    ASSERT_TRUE(prefs);
    EXPECT_FALSE(prefs->detached());
    prefs->set_int("p_Cash", 124);
    EXPECT_TRUE(prefs->flush());
    EXPECT_EQ(log_.lines().size(), 1u);  // only the one while the other lived
}

// ---- other stores ----

TEST_F(PrefsFile, AKilledProcessLosesUnflushedChangesOnly) {
    // The child had set both values but not flushed, so neither may be found. The block then
    // closes the profile before the next child starts; otherwise that child would get a detached
    // copy, its flush would fail and it would exit with 3.
    run_child_and_kill(path_, false);
    {
        auto prefs = open();
        ASSERT_TRUE(prefs);
        EXPECT_FALSE(prefs->has_key("p_Cash"));
        EXPECT_FALSE(prefs->has_key("lastTime"));
    }
    run_child_and_kill(path_, true);
    auto prefs = open();
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->get_int("p_Cash"), 123);
    EXPECT_EQ(prefs->get_string("lastTime"), "now");
    EXPECT_TRUE(broken_files(path_).empty());
}

// With no file behind it, flush() still succeeds and clears dirty(), so callers need no special
// case. Entries are ordered by key here too: "a" comes first although "b" was set first.
TEST(PrefsMemory, WorksWithoutAFile) {
    auto prefs = Prefs::in_memory();
    EXPECT_TRUE(prefs->path().empty());
    prefs->set_int("b", 2);
    prefs->set_string("a", "x");
    EXPECT_TRUE(prefs->dirty());
    EXPECT_TRUE(prefs->flush());
    EXPECT_FALSE(prefs->dirty());
    EXPECT_EQ(prefs->entries().front().first, "a");
    prefs->delete_all();
    EXPECT_TRUE(prefs->entries().empty());
}

// Readers keep a value while changes() stays; every way a value changes must move it.
TEST(PrefsMemory, ChangesMoveOnWithEveryChangedValueOnly) {
    auto prefs = Prefs::in_memory();
    struct Step {
        const char* what;
        std::function<void(Prefs&)> act;
        bool moves;
    };
    // The steps build on each other, so their order counts: "the same int" is only the same
    // because the step before set 1. The text "2" over the integer 2 counts as a change, since the
    // type is part of the value.
    const Step steps[] = {
        {"a new int", [](Prefs& p) { p.set_int("n", 1); }, true},
        {"the same int", [](Prefs& p) { p.set_int("n", 1); }, false},
        {"another int", [](Prefs& p) { p.set_int("n", 2); }, true},
        {"a text over the int", [](Prefs& p) { p.set_string("n", "2"); }, true},
        {"the same text", [](Prefs& p) { p.set_string("n", "2"); }, false},
        {"a flush", [](Prefs& p) { p.flush(); }, false},
        {"reads", [](Prefs& p) { (void)p.get_int("n"), (void)p.has_key("m"); }, false},
        {"delete_all", [](Prefs& p) { p.delete_all(); }, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const uint64_t before = prefs->changes();
        s.act(*prefs);
        // Only a difference is asked for, not a particular step or direction, so readers should
        // compare the number for equality and nothing more.
        EXPECT_EQ(prefs->changes() != before, s.moves);
    }
    // A profile made later, even at the same address, never shows an earlier one's value.
    const uint64_t old = prefs->changes();
    prefs.reset();
    EXPECT_NE(Prefs::in_memory()->changes(), old);
}

TEST(DefaultProfilePath, FollowsXdgDataHomeElseHome) {
    // The value is copied into a string because a later setenv may invalidate the pointer that
    // getenv returned. No value at all is kept apart from an empty one, so that restore can unset
    // a variable that was not set before.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v) {
            setenv(name, v->c_str(), 1);
        } else {
            unsetenv(name);
        }
    };
    // The environment belongs to the whole process, so both variables are put back at the end. The
    // checks in between are EXPECT and not ASSERT, so that a mismatch does not skip the restoring.
    auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
    setenv("HOME", "/home/pilot", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(default_profile_path(), fs::path("/data/xdg/touchdown/profile.sqlite"));
    setenv("XDG_DATA_HOME", "relative/dir", 1);  // not absolute: ignored
    EXPECT_EQ(default_profile_path(),
              fs::path("/home/pilot/.local/share/touchdown/profile.sqlite"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(default_profile_path(),
              fs::path("/home/pilot/.local/share/touchdown/profile.sqlite"));
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

}  // namespace
}  // namespace td
