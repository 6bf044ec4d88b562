/*
 * Loads textures by asset path and turns texture fields into JSON and back. The loader stores the
 * path in the texture, and write returns it, so a scene keeps a reference to the file and not the
 * pixels.
 */
#include "platform/ui/Texture.h"

#include "platform/core/Assets.h"

namespace td {

void add_texture_loader(Assets& assets) {
    assets.set_loader<Texture>(
        [](Assets& a, const std::string& rel, std::string* error) -> std::shared_ptr<Texture> {
            // The lookup decides whether the path may be read at all. error may be null, so each
            // message is written only if wanted.
            auto file = a.file(rel);
            if (!file) {
                if (error) *error = "'" + rel + "' is not inside assets/";
                return nullptr;
            }
            auto t = std::make_shared<Texture>();
            std::string err;
            if (!load_image(file->string(), *t, err)) {
                if (error) *error = err;
                return nullptr;
            }
            t->path = rel;
            return t;
        });
}

// v changes only for a JSON null or a loaded texture; on a failure it keeps its old value.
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
