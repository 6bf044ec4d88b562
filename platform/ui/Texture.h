#pragma once
// A texture as the CPU holds it: decoded RGBA8 pixels of an image under assets/. The renderer
// uploads it on first use; UI widgets, screen images and the overlay refer to it by handle.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/FieldCodec.h"

namespace td {

class Assets;

struct Texture {
    std::string path;  // relative to assets/
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows from the top down
};

// Decodes a PNG (or any format stb_image reads); null with "path: reason" in error.
std::shared_ptr<Texture> decode_texture(const std::string& file, std::string& error);

// Lets assets.get<Texture>("textures/x.png") and assets.resource<Texture>("handle") work.
void add_texture_loader(Assets& assets);

// A texture field in a scene file: its asset path, or null for none.
template <>
struct FieldCodec<std::shared_ptr<Texture>> {
    static constexpr bool kReference = false;
    static std::string type_name() { return "texture"; }
    static std::string read(const nlohmann::json& j, std::shared_ptr<Texture>& v, FieldReader& r);
    static nlohmann::json write(const std::shared_ptr<Texture>& v);
};

}  // namespace td
