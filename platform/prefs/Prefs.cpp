#include "platform/prefs/Prefs.h"

#include <sqlite3.h>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

namespace {

enum class Verdict { Ours, Fresh, Foreign, Failed };

struct Check {
    Verdict verdict = Verdict::Failed;
    std::string reason;
};

bool is_damage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Reads one integer pragma; a damaged file yields Foreign, a busy or I/O error Failed.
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
    if (is_damage(rc))
        return {Verdict::Foreign,
                std::string("not a readable SQLite database (") + sqlite3_errstr(rc) + ")"};
    return {Verdict::Failed, sqlite3_errmsg(db)};
}

Check examine(sqlite3* db) {
    int64_t app = 0, version = 0, objects = 0;
    for (auto [sql, out] :
         {std::pair{"PRAGMA application_id", &app}, std::pair{"PRAGMA user_version", &version},
          std::pair{"SELECT count(*) FROM sqlite_master", &objects}}) {
        Check c = read_int(db, sql, out);
        if (c.verdict != Verdict::Ours) return c;
    }
    if (app == 0 && version == 0 && objects == 0) return {Verdict::Fresh, ""};
    if (app != kApplicationId) {
        return {Verdict::Foreign, "an SQLite database of another program (application_id " +
                                      std::to_string(app) + ")"};
    }
    if (version > kSchemaVersion) {
        return {Verdict::Foreign, "made by a newer version of the game (schema version " +
                                      std::to_string(version) + ", this one reads " +
                                      std::to_string(kSchemaVersion) + ")"};
    }
    if (version < kSchemaVersion) {
        return {Verdict::Foreign, "unknown schema version " + std::to_string(version)};
    }
    return {Verdict::Ours, ""};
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

// Moves the file (and SQLite's journal files beside it) to a free "<path>.broken-<stamp>[-n]".
bool move_aside(const fs::path& path, fs::path* moved_to, std::string* error) {
    const std::string base = path.string() + ".broken-" + utc_stamp();
    std::error_code ec;
    for (int n = 0; n < 1000; ++n) {
        fs::path target = n == 0 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        if (fs::exists(fs::path(target.string() + "-journal")) ||
            fs::exists(fs::path(target.string() + "-wal"))) {
            continue;
        }
        if (rename_no_replace(path, target, ec)) {
            // A stale journal left beside a fresh profile would be replayed into it.
            for (const char* side : {"-journal", "-wal"}) {
                fs::path from(path.string() + side);
                if (fs::exists(from)) {
                    std::error_code side_ec;
                    rename_no_replace(from, fs::path(target.string() + side), side_ec);
                    if (side_ec) fs::remove(from, side_ec);
                }
            }
            std::error_code shm_ec;
            fs::remove(fs::path(path.string() + "-shm"), shm_ec);
            *moved_to = target;
            return true;
        }
        if (ec.value() != EEXIST) break;
    }
    *error = ec ? ec.message() : "no free name";
    return false;
}

// Adds one stored row to `values`; a row that makes no sense is skipped with a warning.
void load_row(sqlite3_stmt* row, Prefs::Values& values, Log& log, const fs::path& path) {
    if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
        log.warning("profile " + path.string() + ": an entry without a text key; ignored");
        return;
    }
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)),
                    static_cast<size_t>(sqlite3_column_bytes(row, 0)));
    int64_t kind = sqlite3_column_int64(row, 1);
    auto ignore = [&](const std::string& what) {
        log.warning("profile " + path.string() + ": entry " + quote_key(key) + ": " + what +
                    "; ignored");
    };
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
        values[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(row, 3)),
                                  static_cast<size_t>(sqlite3_column_bytes(row, 3)));
    } else {
        ignore("unknown kind " + std::to_string(kind));
    }
}

}  // namespace

Prefs::Prefs() = default;
Prefs::~Prefs() = default;  // never flushes: see the header

std::unique_ptr<Prefs> Prefs::in_memory() {
    return std::unique_ptr<Prefs>(new Prefs());
}

std::unique_ptr<Prefs> Prefs::open(const fs::path& path, Log& log, std::string* error) {
    auto fail = [&](std::string what) -> std::unique_ptr<Prefs> {
        if (error) *error = "profile " + path.string() + ": " + what;
        return nullptr;
    };
    if (path.empty()) return fail("empty path");

    std::error_code ec;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec)
            return fail("cannot create directory " + path.parent_path().string() + ": " +
                        ec.message());
    }
    if (fs::is_directory(path, ec)) return fail("is a directory");

    std::unique_ptr<Prefs> prefs(new Prefs());
    prefs->path_ = path;
    prefs->log_ = &log;

    for (int attempt = 0; attempt < 2; ++attempt) {
        auto storage = std::make_unique<Storage>();
        int rc = sqlite3_open_v2(path.c_str(), &storage->db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return fail("cannot open: " + storage->message());
        sqlite3_extended_result_codes(storage->db, 1);
        sqlite3_busy_timeout(storage->db, 2000);

        Check check = examine(storage->db);
        if (check.verdict == Verdict::Failed) return fail(check.reason);
        if (check.verdict == Verdict::Fresh) {
            if (!initialise(storage->db)) {
                return fail("cannot create a new profile: " + storage->message());
            }
            check.verdict = Verdict::Ours;
        }
        if (check.verdict == Verdict::Ours) {
            if (!storage->prepare_all()) {
                check = {Verdict::Foreign, "no usable profile table (" + storage->message() + ")"};
            } else {
                std::string bad;
                Stmt select;
                int step = SQLITE_OK;
                if (!storage->prepare(select,
                                      "SELECT key, kind, int_value, text_value FROM profile")) {
                    bad = "no usable profile table (" + storage->message() + ")";
                } else {
                    while ((step = sqlite3_step(select.s)) == SQLITE_ROW) {
                        load_row(select.s, prefs->values_, log, path);
                    }
                    if (step != SQLITE_DONE) {
                        if (!is_damage(step)) return fail("cannot read: " + storage->message());
                        bad = std::string("damaged (") + sqlite3_errstr(step) + ")";
                    }
                }
                if (bad.empty()) {
                    if (sqlite3_db_readonly(storage->db, "main") == 1) {
                        log.warning("profile " + path.string() +
                                    " is read-only; changes will not be saved");
                    }
                    prefs->storage_ = std::move(storage);
                    return prefs;
                }
                prefs->values_.clear();
                check = {Verdict::Foreign, bad};
            }
        }

        // Not ours: keep it for the player under another name and start again.
        storage.reset();
        fs::path moved_to;
        std::string move_error;
        if (!move_aside(path, &moved_to, &move_error)) {
            return fail("is not a Touchdown profile (" + check.reason +
                        ") and could not be moved aside: " + move_error);
        }
        log.warning("profile " + path.string() + " is not a Touchdown profile (" + check.reason +
                    "); moved it to " + moved_to.string() + " and started a fresh profile");
    }
    return fail("a fresh profile could not be created");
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
}

void Prefs::delete_all() {
    values_.clear();
    pending_.clear();
    cleared_ = true;
}

bool Prefs::flush() {
    if (!dirty()) return true;
    if (!storage_) {
        pending_.clear();
        cleared_ = false;
        return true;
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
        std::string why = s.message();
        if (!sqlite3_get_autocommit(s.db)) s.run(s.rollback);
        log_->error("profile " + path_.string() + ": could not save " +
                    std::to_string(pending_.size() + (cleared_ ? 1 : 0)) + " change(s): " + why +
                    "; they stay pending");
        return false;
    }
    pending_.clear();
    cleared_ = false;
    return true;
}

std::vector<std::pair<std::string, Prefs::Value>> Prefs::entries() const {
    return {values_.begin(), values_.end()};
}

fs::path default_profile_path() {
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
