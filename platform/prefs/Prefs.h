#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace td {

class Log;

// The saved profile: text keys to 32-bit signed ints or texts.
//
// The whole profile is read into memory at open and every read is served from there; only
// flush() touches the file (one SQLite transaction for all pending changes). The destructor
// does NOT flush: the runtime flushes on pause, quit and scene loads, and a process that dies
// before that loses its unflushed changes, exactly like a killed phone app.
class Prefs {
public:
    using Value = std::variant<int32_t, std::string>;

    // Opens (or creates, with its parent directories) the profile at `path`, checking its pages
    // (SQLite's integrity_check). A file that is not one of our profiles (not SQLite, another
    // program's database) or a damaged one is moved aside, together with any journal beside it
    // and exactly as it was found, to "<path>.broken-<UTC yyyymmddThhmmss>" (never overwriting:
    // "-1", "-2", ... are added when taken); a warning naming both paths goes to `log` and a fresh
    // profile starts. Texts read from the file that are not valid UTF-8 get U+FFFD in place of the
    // bad bytes, with a warning.
    //
    // The file is held (an advisory lock) for the life of the Prefs; the system drops the lock
    // when its holder exits or is killed. A profile held by another game, or made by a newer
    // version of the game, is read but never written: one warning says so and the game plays on
    // the copy in memory (detached()).
    //
    // When there is no file yet and none can be made (a read-only or full folder), the profile
    // starts empty in memory with one error in `log`, and every flush() tries again.
    // Returns nullptr with `error` set only when an existing file cannot be read, or the path is
    // empty, or the path or a journal beside it is there but is no regular file (a folder, a
    // link, a device, a FIFO): starting empty then would overwrite the player's profile later,
    // and SQLite would write beside a device or through a link.
    // `log` must outlive the Prefs (flush failures are logged there).
    static std::unique_ptr<Prefs> open(const std::filesystem::path& path, Log& log,
                                       std::string* error);
    // A profile with no file behind it; flush() only clears the pending set.
    static std::unique_ptr<Prefs> in_memory();

    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    bool has_key(std::string_view key) const;
    int32_t get_int(std::string_view key) const;           // 0 when absent or a text
    std::string get_string(std::string_view key) const;    // "" when absent or an int
    std::optional<Value> get(std::string_view key) const;  // nullopt when absent

    // Creates or replaces the entry, whatever its former type.
    void set_int(std::string_view key, int32_t value);
    void set_string(std::string_view key, std::string_view value);
    void delete_all();

    // Writes every pending change in one transaction; a no-op when nothing is pending. When the
    // file cannot be written (read-only, disk full, locked) the changes stay pending, the game
    // goes on with the values in memory and a later flush retries them; only the first failure
    // in a row is logged, and the first success after it says so. Returns false on a failure,
    // and always with changes pending on a detached profile (which never writes).
    bool flush();
    bool dirty() const { return cleared_ || !pending_.empty(); }
    // Moves on whenever an entry's value changes (a set of another value, delete_all), so a
    // reader that polls an entry every frame may keep what it read while this stays the same.
    // No two profiles of the process share a value, even one made where another was.
    uint64_t changes() const { return changes_; }

    // Every entry, sorted by key (byte order).
    std::vector<std::pair<std::string, Value>> entries() const;
    // The entries as the file holds them (read at open, written by each successful flush); for
    // an in-memory profile, as of the last flush.
    std::vector<std::pair<std::string, Value>> saved_entries() const;
    // Keys whose value in memory is not the one saved (set, changed or erased since), sorted.
    std::vector<std::string> unsaved_keys() const;
    // Why the file does not hold what is in memory: the last flush's failure, or why a detached
    // profile is never written. Empty once a flush succeeds.
    const std::string& save_error() const { return save_error_; }
    // Read from its file but never written to it: another game holds the file, or a newer
    // version of the game made it.
    bool detached() const { return detached_; }
    // Empty for an in-memory profile.
    const std::filesystem::path& path() const { return path_; }

    struct Storage;  // the SQLite side, private to Prefs.cpp
    using Values = std::map<std::string, Value, std::less<>>;

private:
    Prefs();
    void set(std::string_view key, Value value);
    bool unsaved(const std::string& why);  // logs the first failure in a row; returns false
    bool hold_file();                      // takes the file's lock; false when another game has it
    void detach(const std::string& why, Values rows);

    std::filesystem::path path_;
    Log* log_ = nullptr;
    int hold_fd_ = -1;  // the locked profile file; closed only after the connection
    std::unique_ptr<Storage> storage_;
    Values values_;
    Values saved_;  // what the file holds
    // Keys written since the last flush; their current value is in values_.
    std::set<std::string, std::less<>> pending_;
    bool cleared_ = false;  // delete_all() since the last flush
    bool failing_ = false;  // the last flush failed and said so
    bool detached_ = false;
    std::string save_error_;
    uint64_t changes_;
    void changed();
};

// $XDG_DATA_HOME/touchdown/profile.sqlite, else ~/.local/share/touchdown/profile.sqlite.
std::filesystem::path default_profile_path();

}  // namespace td
