#pragma once
// A texture as the CPU holds it: the decoded image of a file under assets/. The renderer
// uploads it on first use; UI widgets, screen images and the overlay refer to it by handle.
#include <memory>
#include <string>

#include "platform/core/FieldCodec.h"
#include "platform/ui/Bitmap.h"

namespace td {

class Assets;

// Size and pixels as Bitmap holds them, so the renderer uploads a texture as it is.
struct Texture : Bitmap {
    std::string path;  // relative to assets/
};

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
