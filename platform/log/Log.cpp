/*
 * Each line goes to stderr while echo is on, then into a bounded history and last to the sink.
 * write and game both finish in record, which also keeps the error tally.
 */
#include "platform/log/Log.h"

#include <cstdio>

namespace td {

namespace {

template <typename T>
void push_bounded(std::vector<T>& v, T item) {
    // Erases just enough of the oldest entries to leave room for one: with 10000 stored, 10000 -
    // 10000 + 1 = 1 goes.
    if (v.size() >= Log::kMaxLines) v.erase(v.begin(), v.begin() + (v.size() - Log::kMaxLines + 1));
    v.push_back(std::move(item));
}

}  // namespace

const char* to_string(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view text) {
    if (echo_) {
        // The explicit length is needed because a string_view need not end in a null character.
        std::fprintf(stderr, "[%s] %.*s\n", to_string(level), static_cast<int>(text.size()),
                     text.data());
    }
    record(LogLine{level, std::string(text), false});
}

void Log::game(std::string_view text) {
    if (echo_) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    push_bounded(game_lines_, std::string(text));
    record(LogLine{LogLevel::Debug, std::string(text), true});
}

bool Log::contains(std::string_view part) const {
    for (const LogLine& line : lines_) {
        if (line.text.find(part) != std::string::npos) return true;
    }
    return false;
}

void Log::record(LogLine line) {
    // The post-increment equals 0 for the first error alone, so first_error_ is set once and
    // survives that line being dropped from lines_.
    if (line.level == LogLevel::Error && error_count_++ == 0) first_error_ = line.text;
    push_bounded(lines_, line);
    // The sink gets its own copy: it may log again, which can move lines_.
    if (sink_) sink_(line);
}

}  // namespace td
