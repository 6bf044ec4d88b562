#pragma once
// A mesh file under assets/: {"positions": [[x, y, z], ...], "indices": [i, ...],
// "colors": [[r, g, b, a?], ...]?}. Flat lists of numbers are taken too (three per position,
// three or four per colour). Normals are smoothed from the faces.
#include <memory>
#include <string>

#include "platform/render/RenderTypes.h"

namespace td {

class Assets;

struct MeshAsset {
    std::string path;  // relative to assets/
    MeshData data;
};

// Reads a mesh file's text; null with what is wrong in error ("positions[3]: ...").
std::shared_ptr<MeshAsset> parse_mesh(const std::string& text, std::string& error);

// Lets assets.get<MeshAsset>("meshes/x.json") work.
void add_mesh_loader(Assets& assets);

}  // namespace td
