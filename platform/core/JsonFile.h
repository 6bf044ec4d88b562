#pragma once
// The one JSON reader: every file the game reads (scenes, prefabs, clips, settings, scripts,
// replays, height fields, briefings) becomes a document through these functions, or a single
// message "name: line:column: what is wrong". Nothing here throws.
//
// The rules every file shares:
// - UTF-8 only (a byte-order mark is skipped); anything else is refused with its place.
// - Comments, // to the end of the line and /* ... */, are allowed anywhere white space is.
// - Arrays and objects nest at most kMaxJsonDepth deep, so no reader or walker that recurses
//   over a document can run out of stack.
// - A number that a double cannot hold (1e999) is "number out of range"; a whole number too
//   large for 64 bits is kept as a double (range checks belong to whoever reads the field).
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace td {

inline constexpr int kMaxJsonDepth = 200;

// Parses `text`; `name` is what messages call it (usually the file's path). Returns "" or the
// message, and leaves `out` null on failure.
std::string parse_json(std::string_view text, const std::string& name, nlohmann::json& out);
std::string parse_json(std::string_view text, const std::string& name, nlohmann::ordered_json& out);

// Reads and parses `file`; `name` defaults to the path as given.
std::string read_json_file(const std::filesystem::path& file, nlohmann::json& out,
                           const std::string& name = "");
std::string read_json_file(const std::filesystem::path& file, nlohmann::ordered_json& out,
                           const std::string& name = "");

// The whole file, byte for byte, if it is a regular file of at most kMaxJsonFileBytes (see
// ReadFile.h). Returns "" or what is wrong, without the name: "no such file", "is a
// directory, not a file", "is not a regular file (...)", "is N bytes, more than ...",
// "cannot be read (...)".
std::string read_file_bytes(const std::filesystem::path& file, std::string& out);

}  // namespace td
