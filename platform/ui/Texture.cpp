#include "platform/ui/Texture.h"

#include <stb/stb_image.h>

#include "platform/core/Assets.h"

namespace td {

std::shared_ptr<Texture> decode_texture(const std::string& file, std::string& error) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        error = file + ": cannot read image: " + (why ? why : "unknown error");
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return t;
}

void add_texture_loader(Assets& assets) {
    assets.set_loader<Texture>(
        [](Assets& a, const std::string& rel, std::string* error) -> std::shared_ptr<Texture> {
            auto file = a.file(rel);
            std::string err;
            auto t = file ? decode_texture(file->string(), err) : nullptr;
            if (!t) {
                if (error) *error = err.empty() ? "'" + rel + "' is not inside assets/" : err;
                return nullptr;
            }
            t->path = rel;
            return t;
        });
}

std::string FieldCodec<std::shared_ptr<Texture>>::read(const nlohmann::json& j,
                                                       std::shared_ptr<Texture>& v,
                                                       FieldReader& r) {
    if (j.is_null()) {
        v = nullptr;
        return "";
    }
    if (!j.is_string()) return "expected a texture path, got " + describe_json_type(j);
    Assets* assets = r.assets();
    if (!assets) return "textures cannot be read here";
    std::string err;
    auto t = assets->get<Texture>(j.get<std::string>(), &err);
    if (!t) return err;
    v = std::move(t);
    return "";
}

nlohmann::json FieldCodec<std::shared_ptr<Texture>>::write(const std::shared_ptr<Texture>& v) {
    if (!v) return nullptr;
    return v->path;
}

}  // namespace td
