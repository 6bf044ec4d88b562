/*
 * Walks the assets folder and test-loads the files whose extension marks them as media, gathering
 * a message for each failure. check_media filters by extension and has Assets resolve the relative
 * path before check_one opens the file with the decoder for its kind. An empty string means
 * success all the way through, so a caller must test for that and not for a status code.
 */
#include "platform/render/MediaCheck.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Assets.h"
#include "platform/core/ReadFile.h"
#include "platform/core/WavFile.h"
#include "platform/render/Font.h"
#include "platform/render/Image.h"

namespace td {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
    // The cast matters: std::tolower is undefined for negative values, which a plain char gives
    // for non-ASCII bytes.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "" or what is wrong with the file, by its kind; `label` starts each message.
std::string check_one(const fs::path& file, const std::string& ext, const std::string& label) {
    if (ext == ".ttf") {
        std::string error;
        auto font = Font::load(file.string(), error);
        if (!font) return error;
        // Standing in for it is fine for the player, not for the folder.
        if (!font->fallback_note().empty()) return error;
        return "";
    }
    if (ext == ".wav") {
        std::string bytes;
        if (std::string e = read_regular_file(file, bytes, kMaxSoundFileBytes); !e.empty())
            return label + ": " + e;
        WavSound wav;
        if (std::string e = decode_wav(bytes, wav, /*header_only=*/true); !e.empty())
            return label + ": " + e;
        return "";
    }
    // Whatever is neither .ttf nor .wav is taken for an image, so an extension newly admitted by
    // check_media's filter lands here unless it gets its own branch above.
    Bitmap image;
    std::string error;
    if (!load_image(file.string(), image, error)) return error;
    return "";
}

}  // namespace

std::vector<std::string> check_media(const Assets& assets) {
    std::vector<std::pair<std::string, std::string>> found;  // relative path, what is wrong
    std::error_code ec;
    const fs::path root = assets.root();
    // Subfolders that deny access are passed over without a message; a root that cannot be opened
    // is the only result returned.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    if (ec) return {root.string() + ": cannot be listed: " + ec.message()};
    for (fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            found.push_back({"", root.string() + ": cannot be listed in full: " + ec.message()});
            break;
        }
        // Lowercased first, so "Logo.PNG" is checked like "Logo.png".
        const std::string ext = lower(it->path().extension().string());
        const bool media = ext == ".ttf" || ext == ".wav" || ext == ".png" || ext == ".jpg" ||
                           ext == ".jpeg" || ext == ".bmp" || ext == ".tga";
        if (!media) continue;
        const std::string rel = it->path().lexically_relative(root).generic_string();
        std::string why;
        auto file = assets.file(rel, &why);
        if (!file) {
            found.push_back({rel, why});
            continue;
        }
        std::string e = check_one(*file, ext, rel);
        if (e.empty()) continue;
        // Messages name the file by its full path; the report names it from assets/.
        const std::string full = file->string();
        // With the root /g/assets, "/g/assets/ui/a.png: bad" becomes "ui/a.png: bad"; messages
        // that already start with the relative path stay as they are.
        if (e.compare(0, full.size(), full) == 0) e = rel + e.substr(full.size());
        found.push_back({rel, e});
    }
    // Directory iteration has no fixed order; sorting by path, then message, makes the report
    // repeatable.
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& [rel, e] : found)
        out.push_back(std::move(e));
    return out;
}

}  // namespace td
