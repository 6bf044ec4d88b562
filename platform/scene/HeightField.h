#pragma once
// A height field: terrain heights on a regular grid, shared by physics and the renderer.
// heights[row * cols + col]; col runs along +x and row along +z from the origin corner, so the
// field covers x in 0..(cols-1)*cell and z in 0..(rows-1)*cell.
//
// Files: JSON {"cols", "rows", "cell", "heights": [row-major floats]}, or a binary 16-bit PGM
// (P5, first image row is z = 0) whose values become 0..1 (value / maxval) with cell 1; the
// collider's heightScale and cellSize turn those into world units.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/FieldCodec.h"

namespace td {

class Assets;

struct HeightField {
    std::string path;  // asset path it came from ("" when built in code)
    int cols = 0, rows = 0;
    float cell = 1.0f;
    std::vector<float> heights;

    float width() const { return float(cols - 1) * cell; }   // along x
    float length() const { return float(rows - 1) * cell; }  // along z
    float at(int col, int row) const { return heights[size_t(row) * size_t(cols) + size_t(col)]; }
    // Bilinear height at local (x, z) from the origin corner; clamped to the edges.
    float height_at(float x, float z) const;
    float min_height() const;
    float max_height() const;
    // "" or what is wrong (size, cell, values).
    std::string validate() const;
    // A copy with every height × height_scale and, when cell_size > 0, that cell size.
    HeightField scaled(float height_scale, float cell_size) const;
};

// A component that holds a height field in world units (the terrain collider does), so that
// drawing finds the ground physics uses without depending on physics.
class HeightFieldSource {
public:
    virtual ~HeightFieldSource() = default;
    // Null when there is none or it is invalid.
    virtual std::shared_ptr<const HeightField> field() const = 0;
};

// Reads a height field file (JSON or PGM, told apart by the first bytes); null with *error set.
std::shared_ptr<HeightField> load_height_field(const std::string& file, std::string* error);
std::shared_ptr<HeightField> parse_height_field(const std::string& bytes, std::string* error);

// Registers the loader of height field assets (setting it again is harmless).
void add_height_field_loader(Assets& assets);

// A height field field in a scene file: its asset path.
template <>
struct FieldCodec<std::shared_ptr<HeightField>> {
    static constexpr bool kReference = false;
    static std::string type_name() { return "height field"; }
    static std::string read(const nlohmann::json& j, std::shared_ptr<HeightField>& v,
                            FieldReader& r);
    static nlohmann::json write(const std::shared_ptr<HeightField>& v);
};

}  // namespace td
