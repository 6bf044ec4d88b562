#pragma once
// The one way a file is read into memory: only a regular file (never a pipe, a device or a
// folder, which could block for ever or never end), and only up to a size limit per kind of
// file, checked before a byte is read so that a huge or sparse file costs nothing.
#include <cstdint>
#include <filesystem>
#include <string>

namespace td {

// Limits per kind of file, in bytes.
inline constexpr std::uintmax_t kMaxJsonFileBytes = 256ull << 20;    // scenes, prefabs, scripts
inline constexpr std::uintmax_t kMaxSettingsFileBytes = 1ull << 20;  // settings, controls
inline constexpr std::uintmax_t kMaxTextureFileBytes = 64ull << 20;  // encoded images
inline constexpr std::uintmax_t kMaxSoundFileBytes = 256ull << 20;   // WAV files
inline constexpr std::uintmax_t kMaxFontFileBytes = 32ull << 20;     // TrueType fonts
inline constexpr std::uintmax_t kMaxMeshFileBytes = 128ull << 20;    // meshes, height fields

// Reads the whole of `file` into `out`. Returns "" or what is wrong, without the name:
// "no such file", "is a directory, not a file", "is not a regular file (a pipe, a device or a
// socket)", "is N bytes, more than the limit of M", "cannot be read (reason)".
// Links are followed; nothing here throws.
std::string read_regular_file(const std::filesystem::path& file, std::string& out,
                              std::uintmax_t limit);

}  // namespace td
