/*
 * Turns the bytes of a JSON or PGM file into a HeightField and answers questions about the ground
 * it describes. Loading a plain file and loading an asset both meet in parse_height_field(), which
 * picks a parser by the first bytes and runs validate() on the result. Failures travel back as
 * null plus a message, and each loader puts the name it knows in front. Fields built or changed in
 * code skip this route, so height_at() makes its own check of the grid.
 */
#include "platform/scene/HeightField.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "platform/core/AssetPathField.h"
#include "platform/core/Assets.h"
#include "platform/core/JsonFile.h"
#include "platform/core/ReadFile.h"

namespace td {

namespace {
constexpr size_t kMaxSamples = size_t(1) << 24;  // 4096 × 4096

std::shared_ptr<HeightField> fail(std::string* error, std::string what) {
    if (error) *error = std::move(what);
    return nullptr;
}

// A double beyond the float range has no float to become.
bool is_float(const nlohmann::json& j) {
    // The type test comes first, as get<double>() throws on a string. A number such as 1e39 is
    // then refused.
    return j.is_number() && std::fabs(j.get<double>()) <= double(std::numeric_limits<float>::max());
}

std::shared_ptr<HeightField> parse_json(const std::string& bytes, std::string* error) {
    nlohmann::json j;
    // The caller names the file; the message keeps only the place and the fault.
    if (std::string e = td::parse_json(bytes, "", j); !e.empty()) return fail(error, e.substr(2));
    if (!j.is_object()) return fail(error, "expected an object with cols, rows, cell and heights");
    auto hf = std::make_shared<HeightField>();
    for (const char* key : {"cols", "rows"}) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer())
            return fail(error, std::string(key) + ": expected a whole number");
        const int64_t n = it->get<int64_t>();
        if (n < 2 || n > 65536) return fail(error, std::string(key) + ": must be 2..65536");
        (std::string(key) == "cols" ? hf->cols : hf->rows) = int(n);
    }
    // Optional: without it, cell keeps the 1.0 from the struct. A zero or negative cell and a
    // wrong count of heights pass this parser and are caught by validate().
    if (auto it = j.find("cell"); it != j.end()) {
        if (!is_float(*it)) return fail(error, "cell: expected a number");
        hf->cell = it->get<float>();
    }
    auto it = j.find("heights");
    if (it == j.end() || !it->is_array()) return fail(error, "heights: expected a list of numbers");
    if (size_t(hf->cols) * size_t(hf->rows) > kMaxSamples) return fail(error, "grid too large");
    hf->heights.reserve(it->size());
    for (size_t i = 0; i < it->size(); ++i) {
        if (!is_float((*it)[i]))
            return fail(error, "heights: entry " + std::to_string(i) + " is not a number");
        hf->heights.push_back((*it)[i].get<float>());
    }
    return hf;
}

// Next header token of a PGM, skipping white space and # comments.
bool pgm_token(const std::string& b, size_t& pos, std::string& tok) {
    while (pos < b.size()) {
        if (b[pos] == '#') {
            while (pos < b.size() && b[pos] != '\n')
                ++pos;
        } else if (std::isspace(static_cast<unsigned char>(b[pos]))) {
            ++pos;
        } else {
            break;
        }
    }
    tok.clear();
    // Leaves pos on the byte that ended the token, which parse_pgm() relies on to find the first
    // sample. At the end of the data tok stays empty and the result is false.
    while (pos < b.size() && !std::isspace(static_cast<unsigned char>(b[pos])) && b[pos] != '#')
        tok += b[pos++];
    return !tok.empty();
}

std::shared_ptr<HeightField> parse_pgm(const std::string& b, std::string* error) {
    size_t pos = 2;
    std::string tok;
    long v[3];
    const char* names[3] = {"width", "height", "maxval"};
    for (int i = 0; i < 3; ++i) {
        // With at most 9 digits std::stol cannot overflow even a 32-bit long, and the digit test
        // rules out signs.
        if (!pgm_token(b, pos, tok) || tok.size() > 9 ||
            !std::all_of(tok.begin(), tok.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return fail(error, std::string("PGM header: bad ") + names[i]);
        v[i] = std::stol(tok);
    }
    if (v[0] < 2 || v[1] < 2) return fail(error, "PGM: needs at least 2 × 2 samples");
    if (v[2] < 1 || v[2] > 65535) return fail(error, "PGM: maxval must be 1..65535");
    if (size_t(v[0]) * size_t(v[1]) > kMaxSamples) return fail(error, "PGM: image too large");
    // Just one byte may go: a sample byte of 10 or 32 looks like white space, and skipping it too
    // would shift the whole image.
    ++pos;  // the single white space byte before the samples
    const size_t bps = v[2] > 255 ? 2 : 1;
    const size_t n = size_t(v[0]) * size_t(v[1]);
    // When the file ends right after maxval, pos is now one past the size; testing that first
    // keeps the unsigned subtraction from wrapping.
    if (pos > b.size() || b.size() - pos < n * bps)
        return fail(error,
                    "PGM: expected " + std::to_string(n) + " samples, the file is too short");
    auto hf = std::make_shared<HeightField>();
    hf->cols = int(v[0]);
    hf->rows = int(v[1]);
    hf->cell = 1.0f;
    hf->heights.resize(n);
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + pos);
    for (size_t i = 0; i < n; ++i) {
        // Two-byte samples have the high byte first: 0x01 0xF4 is 500, and with a maxval of 1000
        // the height becomes 0.5.
        const unsigned s = bps == 2 ? (unsigned(p[2 * i]) << 8 | p[2 * i + 1]) : p[i];
        hf->heights[i] = float(s) / float(v[2]);
    }
    return hf;
}
}  // namespace

float HeightField::height_at(float x, float z) const {
    if (cols < 2 || rows < 2 || heights.size() != size_t(cols) * size_t(rows) || !(cell > 0))
        return 0.0f;
    const float fx = std::clamp(x / cell, 0.0f, float(cols - 1));
    const float fz = std::clamp(z / cell, 0.0f, float(rows - 1));
    // Stops one short of the last column and row so that c + 1 and r + 1 exist. With 5 columns and
    // cell 2, x = 8 gives fx = 4, c = 3 and tx = 1, which is exactly the last column.
    const int c = std::min(int(fx), cols - 2), r = std::min(int(fz), rows - 2);
    const float tx = fx - float(c), tz = fz - float(r);
    // Blends along x on both rows, then along z. With 0 and 4 on row r, 8 and 12 on the next, tx =
    // 0.5 and tz = 0.25, h0 is 2, h1 is 10 and the result 4.
    const float h0 = at(c, r) + (at(c + 1, r) - at(c, r)) * tx;
    const float h1 = at(c, r + 1) + (at(c + 1, r + 1) - at(c, r + 1)) * tx;
    return h0 + (h1 - h0) * tz;
}

float HeightField::min_height() const {
    return heights.empty() ? 0.0f : *std::min_element(heights.begin(), heights.end());
}

float HeightField::max_height() const {
    return heights.empty() ? 0.0f : *std::max_element(heights.begin(), heights.end());
}

std::string HeightField::validate() const {
    if (cols < 2 || rows < 2) return "needs at least 2 × 2 heights";
    if (heights.size() != size_t(cols) * size_t(rows))
        return "has " + std::to_string(heights.size()) + " heights, expected " +
               std::to_string(size_t(cols) * size_t(rows)) + " (cols × rows)";
    // Written as !(cell > 0) so that NaN fails as well; infinity needs the second test.
    if (!(cell > 0) || !std::isfinite(cell)) return "cell must be a positive number";
    for (size_t i = 0; i < heights.size(); ++i)
        if (!std::isfinite(heights[i])) return "height " + std::to_string(i) + " is not finite";
    return "";
}

// The copy keeps its path and is not validated: a large height_scale can push heights to infinity,
// which validate() would find.
HeightField HeightField::scaled(float height_scale, float cell_size) const {
    HeightField out = *this;
    for (float& h : out.heights)
        h *= height_scale;
    if (cell_size > 0) out.cell = cell_size;
    return out;
}

std::shared_ptr<HeightField> parse_height_field(const std::string& bytes, std::string* error) {
    std::shared_ptr<HeightField> hf;
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == '5') {
        hf = parse_pgm(bytes, error);
    } else {
        size_t i = 0;
        while (i < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[i])))
            ++i;
        if (i == bytes.size() || bytes[i] != '{')
            return fail(error, "neither a JSON height field nor a binary PGM (P5)");
        hf = parse_json(bytes, error);
    }
    if (!hf) return nullptr;
    if (std::string e = hf->validate(); !e.empty()) return fail(error, e);
    return hf;
}

std::shared_ptr<HeightField> load_height_field(const std::string& file, std::string* error) {
    std::string bytes;
    if (std::string e = read_regular_file(file, bytes, kMaxMeshFileBytes); !e.empty())
        return fail(error, file + ": " + e);
    // A local message, because error may be null and the text still needs the file name in front.
    std::string err;
    auto hf = parse_height_field(bytes, &err);
    if (!hf) return fail(error, file + ": " + err);
    return hf;
}

void add_height_field_loader(Assets& assets) {
    assets.set_loader<HeightField>(
        [](Assets& a, const std::string& rel, std::string* error) -> std::shared_ptr<HeightField> {
            auto file = a.file(rel);
            if (!file) return fail(error, "'" + rel + "' is not a path inside assets/");
            std::string bytes;
            if (std::string e = read_regular_file(*file, bytes, kMaxMeshFileBytes); !e.empty())
                return fail(error, "height field '" + rel + "': " + e);
            std::string err;
            auto hf = parse_height_field(bytes, &err);
            if (!hf) return fail(error, "height field '" + rel + "': " + err);
            // Set on this route alone; a field from load_height_field() keeps an empty path.
            hf->path = rel;
            return hf;
        });
}

std::string FieldCodec<std::shared_ptr<HeightField>>::read(const nlohmann::json& j,
                                                           std::shared_ptr<HeightField>& v,
                                                           FieldReader& r) {
    // Hands over the registering function along with the value, so it has to stay harmless to call
    // more than once.
    return read_asset_path(j, v, r, add_height_field_loader);
}

nlohmann::json FieldCodec<std::shared_ptr<HeightField>>::write(
    const std::shared_ptr<HeightField>& v) {
    return write_asset_path(v);
}

}  // namespace td
