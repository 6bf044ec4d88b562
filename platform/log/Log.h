#pragma once
// The log: debug, info, warning and error lines, and the game's own fixed debug lines.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace td {

enum class LogLevel { Debug, Info, Warning, Error };

const char* to_string(LogLevel level);

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
    bool game = false;  // one of the game's own fixed debug lines (see Log::game)
};

// The runtime's logger. One per program run, owned by whoever runs the game and passed by
// reference; there is no global instance. Single-threaded like the rest of the game loop.
class Log {
public:
    // lines() and game_lines() keep only the most recent entries so a long run stays bounded.
    static constexpr std::size_t kMaxLines = 10000;

    // Written to stderr as "[level] text" while echo is on.
    void debug(std::string_view text) { write(LogLevel::Debug, text); }
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    // The game's fixed debug lines: written verbatim (no prefix) to stderr while echo is on,
    // kept in game_lines() so tests and the headless summary can check them, and in lines()
    // at level Debug with `game` set.
    void game(std::string_view text);
    const std::vector<std::string>& game_lines() const { return game_lines_; }

    // Echo to stderr (on by default; tests turn it off).
    void set_echo(bool echo) { echo_ = echo; }
    bool echo() const { return echo_; }

    // Called for every line, game lines included, after it is recorded. Empty to remove.
    void set_sink(std::function<void(const LogLine&)> sink) { sink_ = std::move(sink); }

    // Everything, in order, bounded to the last kMaxLines.
    const std::vector<LogLine>& lines() const { return lines_; }

    // True if any recorded line contains `part` (handy in tests).
    bool contains(std::string_view part) const;

    // Error-level lines written so far, and the first of them: counted apart from lines(), so
    // that a run which must end with none (a strict headless run) sees every one, however long.
    std::size_t error_count() const { return error_count_; }
    const std::string& first_error() const { return first_error_; }

private:
    void record(LogLine line);

    bool echo_ = true;
    std::function<void(const LogLine&)> sink_;
    std::vector<LogLine> lines_;
    std::vector<std::string> game_lines_;
    std::size_t error_count_ = 0;
    std::string first_error_;
};

}  // namespace td
