// The profile store on SQLite.
//
// Sections (marked "// ---- name ----"):
//   Storage             the connection and its prepared statements
//   Checking a file     ours, fresh, newer, foreign or damaged; creating a fresh one
//   Moving aside        a broken profile and its journal, kept exactly as found
//   Reading rows        one entry per row; texts made valid UTF-8
//   Connecting          open, check, move aside, start fresh
//   Holding the file    only regular files; one game at a time writes a profile
//   The profile         open, reads and writes in memory, flush
//   In the browser      the profile on IndexedDB (IDBFS), written through after each flush
#include "platform/prefs/Prefs.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>

#include "platform/log/Log.h"

namespace td {

namespace fs = std::filesystem;

namespace {

// "TDPF" — marks a database file as one of our profiles.
constexpr int32_t kApplicationId = 0x54445046;
constexpr int kSchemaVersion = 1;
constexpr int kKindInt = 0;
constexpr int kKindText = 1;

std::string quote_key(std::string_view key) {
    std::string out = "\"";
    out += key;
    out += '"';
    return out;
}

// ---- Storage ----

// Statement that finalises itself.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { sqlite3_finalize(s); }
};

}  // namespace

struct Prefs::Storage {
    sqlite3* db = nullptr;
    Stmt begin, commit, rollback, clear, upsert;

    ~Storage() {
        // Statements first, then the connection.
        for (Stmt* st : {&begin, &commit, &rollback, &clear, &upsert}) {
            sqlite3_finalize(st->s);
            st->s = nullptr;
        }
        sqlite3_close_v2(db);
    }

    std::string message() const { return db ? sqlite3_errmsg(db) : "cannot open"; }

    bool prepare(Stmt& st, const char* sql) {
        return sqlite3_prepare_v2(db, sql, -1, &st.s, nullptr) == SQLITE_OK;
    }

    bool run(Stmt& st) {
        int rc = sqlite3_step(st.s);
        sqlite3_reset(st.s);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }

    bool prepare_all() {
        return prepare(begin, "BEGIN IMMEDIATE") && prepare(commit, "COMMIT") &&
               prepare(rollback, "ROLLBACK") && prepare(clear, "DELETE FROM profile") &&
               prepare(upsert,
                       "INSERT OR REPLACE INTO profile(key, kind, int_value, text_value) "
                       "VALUES(?1, ?2, ?3, ?4)");
    }
};

// ---- Checking a file ----

namespace {

enum class Verdict { Ours, Fresh, Newer, Foreign, Damaged, Failed };

struct Check {
    Verdict verdict = Verdict::Failed;
    std::string reason;
};

bool is_damage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// SQLite's message plus the system's, which says "read-only" or "no space" more plainly.
std::string describe(sqlite3* db) {
    if (!db) return "cannot open";
    std::string why = sqlite3_errmsg(db);
    if (int e = sqlite3_system_errno(db); e != 0) why += std::string(": ") + std::strerror(e);
    return why;
}

// Reads one integer pragma; a file that is not SQLite yields Foreign, a damaged one Damaged,
// a busy or I/O error Failed.
Check read_int(sqlite3* db, const char* sql, int64_t* out) {
    Stmt st;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st.s, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st.s);
        if (rc == SQLITE_ROW) {
            *out = sqlite3_column_int64(st.s, 0);
            return {Verdict::Ours, ""};
        }
    }
    if ((rc & 0xff) == SQLITE_CORRUPT)
        return {Verdict::Damaged, std::string("damaged: ") + sqlite3_errstr(rc)};
    if (is_damage(rc))
        return {Verdict::Foreign,
                std::string("not a readable SQLite database (") + sqlite3_errstr(rc) + ")"};
    return {Verdict::Failed, describe(db)};
}

// The whole file: pages, and the key index against the table (quick_check skips that, and a
// profile whose index misses a row loses the next flush of that key). The table is tiny, so
// this costs next to nothing.
Check integrity_check(sqlite3* db) {
    Stmt st;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st.s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st.s);
    if (rc == SQLITE_ROW) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
        std::string result = text ? text : "";
        for (char& ch : result)
            if (ch == '\n') ch = ' ';  // "*** in database main ***\nPage 4: ..."
        if (result == "ok") return {Verdict::Ours, ""};
        return {Verdict::Damaged, "damaged: " + result};
    }
    if (is_damage(rc)) return {Verdict::Damaged, std::string("damaged: ") + sqlite3_errstr(rc)};
    return {Verdict::Failed, describe(db)};
}

Check examine(sqlite3* db) {
    int64_t app = 0, version = 0, objects = 0;
    const std::pair<const char*, int64_t*> reads[] = {
        {"PRAGMA application_id", &app},
        {"PRAGMA user_version", &version},
        {"SELECT count(*) FROM sqlite_master", &objects}};
    for (const auto& read : reads) {
        Check c = read_int(db, read.first, read.second);
        if (c.verdict != Verdict::Ours) return c;
    }
    if (app == 0 && version == 0 && objects == 0) return {Verdict::Fresh, ""};
    if (app != kApplicationId) {
        return {Verdict::Foreign, "an SQLite database of another program (application_id " +
                                      std::to_string(app) + ")"};
    }
    if (version > kSchemaVersion) {
        return {Verdict::Newer, "made by a newer version of the game (schema version " +
                                    std::to_string(version) + ", this one reads " +
                                    std::to_string(kSchemaVersion) + ")"};
    }
    if (version < kSchemaVersion) {
        return {Verdict::Foreign, "unknown schema version " + std::to_string(version)};
    }
    return integrity_check(db);
}

bool initialise(sqlite3* db) {
    // Table and both markers in one transaction, so a half-made profile never exists.
    const char* sql =
        "BEGIN IMMEDIATE;"
        "CREATE TABLE profile(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
        " int_value INTEGER, text_value TEXT);"
        "PRAGMA application_id = 1413763142;"
        "PRAGMA user_version = 1;"
        "COMMIT;";
    static_assert(kApplicationId == 1413763142 && kSchemaVersion == 1);
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

// ---- Moving aside ----

// The files SQLite keeps beside a database; a journal or WAL belongs to the file of its name.
constexpr const char* kSides[] = {"-journal", "-wal"};

fs::path with_suffix(const fs::path& p, std::string_view suffix) {
    return fs::path(p.string() + std::string(suffix));
}

bool exists_quietly(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

std::string utc_stamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%S", &tm);
    return buf;
}

// Renames `from` to `to` unless `to` exists. Returns false with EEXIST when taken.
bool rename_no_replace(const fs::path& from, const fs::path& to, std::error_code& ec) {
    ec.clear();
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) != 0) ec.assign(errno, std::generic_category());
        return !ec;
    }
    if (errno == EEXIST) {
        ec.assign(EEXIST, std::generic_category());
        return false;
    }
    // No hard links on this file system: check, then rename.
    if (fs::exists(to, ec) || ec) {
        if (!ec) ec.assign(EEXIST, std::generic_category());
        return false;
    }
    fs::rename(from, to, ec);
    return !ec;
}

// SQLite replays (or drops) a journal it finds beside a database as soon as it reads it, so a
// broken profile would be moved aside changed and its journal lost. While a journal or WAL is
// there, the files are copied to "<path>.opening[-journal|-wal]" first, and a broken profile is
// moved aside from these copies, exactly as it was found.
//
// The copy of the profile itself is made last, under a temporary name renamed into place, so
// "<path>.opening" exists only once every copy is complete. From then on the copies may be all
// that is left of the journal: an opener killed after SQLite read it leaves them behind, and the
// next one takes them as its own snapshot instead of deleting them. Copies without
// "<path>.opening" are a snapshot cut short, made before SQLite touched anything, and dropped.
struct Snapshot {
    fs::path path;  // the profile
    bool taken = false;

    fs::path copy_of(std::string_view side) const {
        return with_suffix(path, std::string(".opening") + std::string(side));
    }
    fs::path part() const { return with_suffix(path, ".opening.part"); }

    // The complete mark first, so that a kill in between leaves a snapshot cut short.
    void remove() const {
        std::error_code ec;
        fs::remove(copy_of(""), ec);
        fs::remove(part(), ec);
        for (const char* side : kSides)
            fs::remove(copy_of(side), ec);
    }

    static Snapshot take(const fs::path& path) {
        Snapshot snap{path, false};
        if (exists_quietly(snap.copy_of(""))) {
            snap.taken = true;  // left complete by an opener that was killed: as found then
            return snap;
        }
        snap.remove();
        bool any_side = false;
        for (const char* side : kSides)
            any_side = any_side || exists_quietly(with_suffix(path, side));
        if (!any_side || !exists_quietly(path)) return snap;
        std::error_code ec;
        bool ok = true;
        for (const char* side : kSides) {
            if (ok && exists_quietly(with_suffix(path, side)))
                ok = fs::copy_file(with_suffix(path, side), snap.copy_of(side), ec);
        }
        if (ok) ok = fs::copy_file(path, snap.part(), ec);
        if (ok) {
            fs::rename(snap.part(), snap.copy_of(""), ec);
            ok = !ec;
        }
        // Without room for copies SQLite cannot replay a journal either; go on without them.
        if (!ok) snap.remove();
        snap.taken = ok;
        return snap;
    }
};

// Moves the profile and its journal or WAL (from the snapshot when one was taken) to a free
// "<path>.broken-<stamp>[-n]". Nothing is deleted that was not first kept under the new name:
// the journal goes first and the profile (the snapshot's complete mark) last, so a kill in
// between leaves a snapshot that the next opener moves aside in turn.
bool move_aside(const Snapshot& snap, fs::path* moved_to, std::vector<fs::path>* sides_to,
                std::string* error) {
    const fs::path& path = snap.path;
    auto source = [&](std::string_view side) {
        return snap.taken ? snap.copy_of(side) : with_suffix(path, side);
    };
    const std::string base = path.string() + ".broken-" + utc_stamp();
    std::error_code ec;
    for (int n = 0; n < 1000; ++n) {
        fs::path target = n == 0 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        bool taken = exists_quietly(target);
        for (const char* side : kSides)
            taken = taken || exists_quietly(with_suffix(target, side));
        if (taken) continue;
        sides_to->clear();
        bool retry = false;
        for (const char* side : kSides) {
            if (!exists_quietly(source(side))) continue;
            fs::path to = with_suffix(target, side);
            if (!rename_no_replace(source(side), to, ec)) {
                if (ec.value() == EEXIST && sides_to->empty()) {
                    retry = true;
                    break;
                }
                *error = "could not move " + source(side).string() + " to " + to.string() + ": " +
                         ec.message();
                return false;
            }
            sides_to->push_back(to);
        }
        if (retry) continue;
        if (!rename_no_replace(source(""), target, ec)) {
            if (ec.value() == EEXIST && sides_to->empty()) continue;
            *error = "could not move " + source("").string() + " to " + target.string() + ": " +
                     ec.message();
            return false;
        }
        *moved_to = target;
        if (snap.taken) {
            // What SQLite left at the old names is kept above as it was before SQLite read it.
            fs::remove(path, ec);
            for (const char* side : kSides)
                fs::remove(with_suffix(path, side), ec);
        }
        fs::remove(with_suffix(path, "-shm"), ec);  // an index of the WAL, rebuilt from it
        return true;
    }
    *error = ec ? ec.message() : "no free name";
    return false;
}

// ---- Reading rows ----

// Length of the valid UTF-8 sequence at the start of `s`, or 0 when it is not one.
size_t utf8_sequence(std::string_view s) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b = byte(0);
    if (b < 0x80) return 1;
    size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (len == 0 || b > 0xF4 || s.size() < len) return 0;
    for (size_t i = 1; i < len; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    unsigned char c = byte(1);
    if (b == 0xE0 && c < 0xA0) return 0;  // overlong
    if (b == 0xED && c > 0x9F) return 0;  // surrogates
    if (b == 0xF0 && c < 0x90) return 0;  // overlong
    if (b == 0xF4 && c > 0x8F) return 0;  // above U+10FFFF
    return len;
}

// `s` with every byte that starts no valid UTF-8 sequence replaced by U+FFFD; true if changed.
bool repair_utf8(std::string& s) {
    std::string out;
    bool changed = false;
    for (size_t i = 0; i < s.size();) {
        size_t len = utf8_sequence(std::string_view(s).substr(i));
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            changed = true;
            ++i;
        } else {
            out.append(s, i, len);
            i += len;
        }
    }
    if (changed) s = std::move(out);
    return changed;
}

// Adds one stored row to `values`; a row that makes no sense is skipped with a warning.
void load_row(sqlite3_stmt* row, Prefs::Values& values, Log& log, const fs::path& path) {
    if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
        log.warning("profile " + path.string() + ": an entry without a text key; ignored");
        return;
    }
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)),
                    static_cast<size_t>(sqlite3_column_bytes(row, 0)));
    std::string shown = key;
    // No game key is such a text, and the log line must stay valid UTF-8 itself.
    bool bad_key = repair_utf8(shown);
    auto ignore = [&](const std::string& what) {
        log.warning("profile " + path.string() + ": entry " + quote_key(shown) + ": " + what +
                    "; ignored");
    };
    if (bad_key) {
        ignore("the key is not valid UTF-8");
        return;
    }
    int64_t kind = sqlite3_column_int64(row, 1);
    if (kind == kKindInt) {
        int64_t v = sqlite3_column_int64(row, 2);
        if (sqlite3_column_type(row, 2) != SQLITE_INTEGER ||
            v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
            ignore("int_value is not a 32-bit integer");
            return;
        }
        values[key] = static_cast<int32_t>(v);
    } else if (kind == kKindText) {
        if (sqlite3_column_type(row, 3) != SQLITE_TEXT) {
            ignore("text_value is not a text");
            return;
        }
        std::string text(reinterpret_cast<const char*>(sqlite3_column_text(row, 3)),
                         static_cast<size_t>(sqlite3_column_bytes(row, 3)));
        if (repair_utf8(text)) {
            log.warning("profile " + path.string() + ": entry " + quote_key(key) +
                        ": text_value is not valid UTF-8; the bad bytes read as U+FFFD");
        }
        values[key] = std::move(text);
    } else {
        ignore("unknown kind " + std::to_string(kind));
    }
}

// ---- Connecting ----

struct Connection {
    std::unique_ptr<Prefs::Storage> storage;  // null when nothing could be opened
    Prefs::Values rows;
    bool fresh = false;  // a new, empty profile
    std::string error;
    bool nothing_there = false;  // no file existed: running without one loses nothing
    std::string newer;           // made by a newer version: why; `rows` hold what it read
};

bool holds_nothing(const fs::path& path) {
    std::error_code ec;
    if (!exists_quietly(path)) return true;
    auto size = fs::file_size(path, ec);
    return !ec && size == 0;  // made empty by hold_file(), or a new database never written
}

// Reads every row with `db`; false (rows cleared) when the read failed, with SQLite's code.
bool read_rows(sqlite3* db, Prefs::Values& rows, Log& log, const fs::path& path, int* step) {
    Stmt select;
    *step = sqlite3_prepare_v2(db, "SELECT key, kind, int_value, text_value FROM profile", -1,
                               &select.s, nullptr);
    if (*step != SQLITE_OK) return false;
    while ((*step = sqlite3_step(select.s)) == SQLITE_ROW)
        load_row(select.s, rows, log, path);
    if (*step == SQLITE_DONE) return true;
    rows.clear();
    return false;
}

// Opens the file at `path`: checks it, moves a broken one aside (logged) and starts a fresh one.
Connection connect(const fs::path& path, Log& log) {
    Connection out;
    std::error_code ec;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec) {
            out.error =
                "cannot create the folder " + path.parent_path().string() + ": " + ec.message();
            out.nothing_there = holds_nothing(path);
            return out;
        }
    }
    out.nothing_there = holds_nothing(path);
    Snapshot snap = Snapshot::take(path);

    for (int attempt = 0; attempt < 2; ++attempt) {
        auto storage = std::make_unique<Prefs::Storage>();
        int rc = sqlite3_open_v2(path.c_str(), &storage->db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                                 nullptr);
        if (rc != SQLITE_OK) {
            out.error = "cannot open: " + describe(storage->db);
            return out;
        }
        sqlite3_extended_result_codes(storage->db, 1);
        sqlite3_busy_timeout(storage->db, 2000);

        Check check = examine(storage->db);
        if (check.verdict == Verdict::Failed) {
            out.error = check.reason;
            return out;
        }
        if (check.verdict == Verdict::Fresh) {
            if (!initialise(storage->db) || !storage->prepare_all()) {
                out.error = "cannot create a new profile: " + describe(storage->db);
                out.nothing_there = true;  // the file holds nothing yet
                return out;
            }
            snap.remove();
            out.storage = std::move(storage);
            out.fresh = true;
            return out;
        }
        if (check.verdict == Verdict::Newer) {
            // Kept as it is for the version that made it; what this one can read, it plays on.
            int step = SQLITE_OK;
            read_rows(storage->db, out.rows, log, path, &step);
            snap.remove();
            out.newer = check.reason;
            return out;
        }
        if (check.verdict == Verdict::Ours) {
            int step = SQLITE_OK;
            if (!storage->prepare_all()) {
                check = {Verdict::Foreign,
                         "no usable profile table (" + describe(storage->db) + ")"};
            } else if (read_rows(storage->db, out.rows, log, path, &step)) {
                snap.remove();
                out.storage = std::move(storage);
                return out;
            } else if (step == SQLITE_OK || (step & 0xff) == SQLITE_ERROR) {
                check = {Verdict::Foreign,
                         "no usable profile table (" + describe(storage->db) + ")"};
            } else if (!is_damage(step)) {
                out.error = "cannot read: " + describe(storage->db);
                return out;
            } else {
                check = {Verdict::Damaged, std::string("damaged: ") + sqlite3_errstr(step)};
            }
        }

        // Not ours or damaged: keep it for the player under another name and start again.
        storage.reset();
        fs::path moved_to;
        std::vector<fs::path> sides_to;
        std::string move_error;
        const std::string what = check.verdict == Verdict::Damaged
                                     ? "is damaged (" + check.reason + ")"
                                     : "is not a Touchdown profile (" + check.reason + ")";
        if (!move_aside(snap, &moved_to, &sides_to, &move_error)) {
            out.error = what + " and could not be moved aside: " + move_error;
            return out;
        }
        snap.remove();
        snap.taken = false;
        std::string line =
            "profile " + path.string() + " " + what + "; moved it to " + moved_to.string();
        for (const fs::path& side : sides_to)
            line += " and " + side.string();
        log.warning(line + " and started a fresh profile");
    }
    out.error = "a fresh profile could not be created";
    return out;
}

// ---- Holding the file ----

// What stands at `p` when it is neither absent nor a regular file; "" when it may be used.
// Links are refused rather than followed: SQLite would keep its journal beside the link, and
// moving aside would move the link.
std::string not_a_file(const fs::path& p) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(p, ec);
    switch (st.type()) {
        case fs::file_type::not_found:
        case fs::file_type::regular:
            return "";
        case fs::file_type::directory:
            return "a folder";
        case fs::file_type::symlink:
            return "a symbolic link";
        case fs::file_type::block:
        case fs::file_type::character:
            return "a device";
        case fs::file_type::fifo:
            return "a FIFO";
        case fs::file_type::socket:
            return "a socket";
        default:
            return ec ? "unusable (" + ec.message() + ")" : "not a regular file";
    }
}

// The profile and every file SQLite keeps beside it; "" when all may be used.
std::string check_place(const fs::path& path) {
    if (std::string what = not_a_file(path); !what.empty()) return "is " + what + ", not a file";
    for (const char* side : {"-journal", "-wal", "-shm"}) {
        const fs::path p = with_suffix(path, side);
        if (std::string what = not_a_file(p); !what.empty())
            return "its journal " + p.string() + " is " + what + ", not a file";
    }
    return "";
}

// Rows of a profile this game must not write (another game holds it): opened read-only, never
// repaired, never moved aside. Empty when they cannot be read.
Prefs::Values read_only_rows(const fs::path& path, Log& log) {
    Prefs::Values rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);  // the holder may be committing
        int64_t app = 0;
        int step = SQLITE_OK;
        if (read_int(db, "PRAGMA application_id", &app).verdict == Verdict::Ours &&
            app == kApplicationId)
            read_rows(db, rows, log, path, &step);
    }
    sqlite3_close_v2(db);
    return rows;
}

}  // namespace

// ---- The profile ----

namespace {
// The last stamp handed out to any profile: changes() values are never reused.
std::atomic<uint64_t> last_change{0};
}  // namespace

// ---- In the browser ----
// The page mounts IndexedDB at /profile and reads it in before the game starts; each flush
// that wrote is copied back there. A private window or a blocked storage leaves /profile
// unmounted: the page says so once, and the game plays on a profile in memory.
#ifdef __EMSCRIPTEN__
namespace {
constexpr std::string_view kWebProfileDir = "/profile/";

bool web_storage_missing(const fs::path& path) {
    if (!path.string().starts_with(kWebProfileDir)) return false;
    return EM_ASM_INT({ return Module.tdProfileStored ? 0 : 1; }) != 0;
}

void web_write_through() {
    EM_ASM({
        if (Module.tdSyncProfile) Module.tdSyncProfile();
    });
}
}  // namespace
#endif

Prefs::Prefs() : changes_(++last_change) {}

void Prefs::changed() {
    changes_ = ++last_change;
}
Prefs::~Prefs() {
    // Never flushes: see the header. The connection goes first: closing any descriptor of the
    // file drops every SQLite lock this process has on it.
    storage_.reset();
    if (hold_fd_ >= 0) ::close(hold_fd_);
}

// An flock on the profile itself, taken without waiting. SQLite's own locks last one
// transaction; this one lasts while a game plays on the profile. It is taken on the file that
// is there now, so it is taken again when a broken file was moved aside and a fresh one made.
// A file that cannot be made (a read-only folder) is not held; flush() tries again.
bool Prefs::hold_file() {
    struct stat held {};
    if (hold_fd_ >= 0) {
        struct stat now {};
        if (::fstat(hold_fd_, &held) == 0 && ::lstat(path_.c_str(), &now) == 0 &&
            held.st_dev == now.st_dev && held.st_ino == now.st_ino)
            return true;
    }
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | flags, 0644);
    if (fd < 0 && errno != ENOENT) fd = ::open(path_.c_str(), O_RDONLY | flags);
    if (fd < 0) return true;  // nothing there to hold
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
        ::close(fd);
        return true;  // refused by check_place before SQLite reaches it
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return errno != EWOULDBLOCK;
    }
    // The file held before (moved aside, so no connection is open on it) is let go.
    if (hold_fd_ >= 0) ::close(hold_fd_);
    hold_fd_ = fd;
    return true;
}

void Prefs::detach(const std::string& why, Values rows) {
    storage_.reset();
    detached_ = true;
    save_error_ = why;
    values_ = std::move(rows);
    saved_ = values_;
    pending_.clear();
    cleared_ = false;
    log_->warning("profile " + path_.string() + " " + why +
                  "; this game plays on a copy in memory and never writes that file");
}

std::unique_ptr<Prefs> Prefs::in_memory() {
    return std::unique_ptr<Prefs>(new Prefs());
}

std::unique_ptr<Prefs> Prefs::open(const fs::path& path, Log& log, std::string* error) {
    auto fail = [&](std::string what) -> std::unique_ptr<Prefs> {
        if (error) *error = "profile " + path.string() + ": " + what;
        return nullptr;
    };
    if (path.empty()) return fail("empty path");
#ifdef __EMSCRIPTEN__
    if (web_storage_missing(path)) {
        log.warning(
            "profile: this browser keeps nothing for the page (a private window or "
            "blocked storage); the game plays on a profile that lasts this visit only");
        return in_memory();
    }
#endif
    std::error_code ec;
    if (fs::is_directory(path, ec)) return fail("is a directory");
    if (std::string why = check_place(path); !why.empty()) return fail(why);

    std::unique_ptr<Prefs> prefs(new Prefs());
    prefs->path_ = path;
    prefs->log_ = &log;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    if (!prefs->hold_file()) {
        prefs->detach("is open in another game", read_only_rows(path, log));
        return prefs;
    }
    Connection c = connect(path, log);
    if (!c.newer.empty()) {
        prefs->detach("was " + c.newer, std::move(c.rows));
        return prefs;
    }
    if (!c.storage) {
        if (!c.nothing_there) return fail(c.error);
        prefs->unsaved(c.error);
        return prefs;
    }
    prefs->storage_ = std::move(c.storage);
    prefs->values_ = std::move(c.rows);
    prefs->saved_ = prefs->values_;
    if (!prefs->hold_file()) {
        // Another game took the fresh file in the moment after the broken one was moved aside.
        prefs->detach("is open in another game", prefs->values_);
        return prefs;
    }
    if (sqlite3_db_readonly(prefs->storage_->db, "main") == 1)
        prefs->unsaved("the file is read-only");
    return prefs;
}

bool Prefs::unsaved(const std::string& why) {
    save_error_ = why;
    if (!failing_) {
        log_->error("profile " + path_.string() + ": cannot save (" + why +
                    "); the game goes on with its values in memory and saves them when it can");
        failing_ = true;
    }
    return false;
}

bool Prefs::has_key(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::optional<Prefs::Value> Prefs::get(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

int32_t Prefs::get_int(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    const int32_t* v = std::get_if<int32_t>(&it->second);
    return v ? *v : 0;
}

std::string Prefs::get_string(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string();
}

void Prefs::set_int(std::string_view key, int32_t value) {
    set(key, Value(value));
}

void Prefs::set_string(std::string_view key, std::string_view value) {
    set(key, Value(std::string(value)));
}

void Prefs::set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // Some entries are written every frame; an unchanged value is already saved or pending.
        if (it->second == value) return;
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    pending_.emplace(key);
    changed();
}

void Prefs::delete_all() {
    values_.clear();
    pending_.clear();
    cleared_ = true;
    changed();
}

bool Prefs::flush() {
    if (!dirty()) return true;
    if (path_.empty()) {
        pending_.clear();
        cleared_ = false;
        saved_ = values_;
        return true;
    }
    if (detached_) return false;  // said once, when opened
    if (std::string why = check_place(path_); !why.empty()) return unsaved("the profile " + why);
    if (!storage_ || sqlite3_db_readonly(storage_->db, "main") == 1) {
        // No file could be opened or written before; it may be possible now.
        storage_.reset();
        if (!hold_file()) {
            Values mine = values_;
            detach("is open in another game", read_only_rows(path_, *log_));
            values_ = std::move(mine);  // this game's values, never written
            changed();
            return false;
        }
        Connection c = connect(path_, *log_);
        if (!c.newer.empty()) {
            Values mine = values_;
            detach("was " + c.newer, std::move(c.rows));
            values_ = std::move(mine);
            changed();
            return false;
        }
        if (!c.storage) return unsaved(c.error);
        storage_ = std::move(c.storage);
        if (!hold_file()) {
            Values mine = values_;
            detach("is open in another game", {});
            values_ = std::move(mine);
            changed();
            return false;
        }
        if (sqlite3_db_readonly(storage_->db, "main") == 1) return unsaved("the file is read-only");
        if (c.fresh) {
            for (const auto& [key, value] : values_)
                pending_.insert(key);
        }
    }
    Storage& s = *storage_;
    bool ok = s.run(s.begin);
    if (ok && cleared_) ok = s.run(s.clear);
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        const std::string& key = *it;
        const Value& value = values_.at(key);
        sqlite3_stmt* st = s.upsert.s;
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const int32_t* i = std::get_if<int32_t>(&value)) {
            sqlite3_bind_int(st, 2, kKindInt);
            sqlite3_bind_int64(st, 3, *i);
            sqlite3_bind_null(st, 4);
        } else {
            const std::string& text = std::get<std::string>(value);
            sqlite3_bind_int(st, 2, kKindText);
            sqlite3_bind_null(st, 3);
            sqlite3_bind_text(st, 4, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
        ok = s.run(s.upsert);
        sqlite3_clear_bindings(st);
    }
    if (ok) ok = s.run(s.commit);
    if (!ok) {
        std::string why = describe(s.db);
        if (!sqlite3_get_autocommit(s.db)) s.run(s.rollback);
        return unsaved(std::to_string(pending_.size() + (cleared_ ? 1 : 0)) +
                       " change(s) pending: " + why);
    }
    if (cleared_) saved_.clear();
    for (const std::string& key : pending_)
        saved_.insert_or_assign(key, values_.at(key));
    pending_.clear();
    cleared_ = false;
    save_error_.clear();
#ifdef __EMSCRIPTEN__
    web_write_through();
#endif
    if (failing_) {
        log_->info("profile " + path_.string() + ": saved again");
        failing_ = false;
    }
    return true;
}

std::vector<std::pair<std::string, Prefs::Value>> Prefs::entries() const {
    return {values_.begin(), values_.end()};
}

std::vector<std::pair<std::string, Prefs::Value>> Prefs::saved_entries() const {
    return {saved_.begin(), saved_.end()};
}

std::vector<std::string> Prefs::unsaved_keys() const {
    // Both maps are sorted: one walk finds every key that differs.
    std::vector<std::string> out;
    auto a = values_.begin(), b = saved_.begin();
    while (a != values_.end() || b != saved_.end()) {
        if (b == saved_.end() || (a != values_.end() && a->first < b->first)) {
            out.push_back((a++)->first);
        } else if (a == values_.end() || b->first < a->first) {
            out.push_back((b++)->first);
        } else {
            if (a->second != b->second) out.push_back(a->first);
            ++a;
            ++b;
        }
    }
    return out;
}

fs::path default_profile_path() {
#ifdef __EMSCRIPTEN__
    return fs::path(kWebProfileDir) / "profile.sqlite";
#endif
    const fs::path tail = fs::path("touchdown") / "profile.sqlite";
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / tail;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else {
        passwd pw{};
        passwd* found = nullptr;
        char buf[4096];
        if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    if (home.empty()) return tail;
    return fs::path(home) / ".local" / "share" / tail;
}

}  // namespace td
