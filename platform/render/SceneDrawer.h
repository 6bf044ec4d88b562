#pragma once
// Turns the running scene into the renderer's plain data each frame: the camera that draws,
// its light, fog, meshes, terrain, sea, sprites and particles, then the UI (canvases by sort
// order, screen images on top, then the overlay's commands). Meshes, height fields and textures
// are uploaded on first use and kept by asset (path), so a frame uploads nothing new; on a
// scene's first frame everything the scene may draw, shown or not, is uploaded at once (under
// its loading screen), so that a panel or a HUD that appears later does not stall its frame.
//
// What the UI covers is not drawn: with an opaque image over the whole screen (the loading
// screen) the 3D world is left out, and UI draws under an opaque image that contains them are
// dropped. Opaque means fully opaque colour, no fill, no rotation and a plain colour or a
// texture without transparency.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/RenderTypes.h"
#include "platform/render/Renderer.h"

namespace td {

class Runtime;
class Assets;
class Log;
class Object;
class TerrainRenderer;
struct Texture;
struct HeightField;
struct UiDrawItem;
struct OverlayCommand;

class SceneDrawer {
public:
    explicit SceneDrawer(Renderer& renderer) : renderer_(renderer) {}
    ~SceneDrawer();
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;

    // The 3D part of the frame; false (and `out` untouched) when no camera draws.
    bool build_scene(Runtime& rt, SceneFrame& out);
    // The 2D part: UI widgets and screen images of the UiSystem, then its overlay's commands,
    // less those covered by a later opaque image. Sizes come from the runtime's screen size,
    // which must be the frame's.
    void build_ui(Runtime& rt, std::vector<UiCommand>& out);
    // Whether the last build_ui put an opaque image over the whole screen.
    bool ui_covers_screen() const { return ui_covers_screen_; }

    // Uploads the meshes, terrain and textures of every renderer and UI image of the scene,
    // shown or hidden, bakes the glyph atlases of its labels (their upload rides on the next
    // draw_ui) and warms the renderer's shaders up. draw_world calls it on the first frame
    // after each scene load.
    void prepare(Runtime& rt, int width, int height);

    // begin_frame, the scene (black when no camera draws), then the UI and `extra` on top.
    // The caller then reads pixels if it wants them and ends the frame.
    void draw(Runtime& rt, int width, int height, const std::vector<UiCommand>& extra = {});
    // The same in its two halves, for a caller that times them apart: begin_frame and the
    // scene, then the UI with `extra` on top (and the drawing's problems logged once each).
    // The UI is built in the first half, as it decides whether the world shows.
    void draw_world(Runtime& rt, int width, int height);
    void draw_ui(Runtime& rt, const std::vector<UiCommand>& extra);

    // Cached uploads. Errors name the object and the component class ("/Ship: MeshRenderer").
    MeshHandle primitive(const std::string& name);
    MeshHandle mesh(Runtime& rt, const std::string& name, const Object& who, const char* cls);
    MeshHandle terrain(const TerrainRenderer& t);
    TextureHandle texture(const std::shared_ptr<Texture>& tex);
    TextureHandle texture(Runtime& rt, const std::string& path, const Object& who, const char* cls);
    // The file of a font under assets/ ("" when the path leaves the folder).
    std::string font_file(Runtime& rt, const std::string& rel);

    // How many items the last build_scene gave (for the inspector and benchmarks).
    size_t last_item_count() const { return last_items_; }

private:
    UiCommand convert(Runtime& rt, const UiDrawItem& d);
    void convert(Runtime& rt, const OverlayCommand& c, int screen_height,
                 std::vector<UiCommand>& out);
    void report(Runtime& rt, const std::string& message);
    // Drops the commands hidden under a later opaque quad; sets ui_covers_screen_.
    void drop_covered(std::vector<UiCommand>& ui, int width, int height);

    Renderer& renderer_;
    std::map<std::string, MeshHandle> meshes_;  // primitive names and mesh files
    struct TerrainKey {
        const HeightField* field;
        float height_scale, cell, sand, grass, rock;
        auto operator<=>(const TerrainKey&) const = default;
    };
    std::map<TerrainKey, std::pair<std::shared_ptr<const HeightField>, MeshHandle>> terrains_;
    std::map<const Texture*, std::pair<std::shared_ptr<Texture>, TextureHandle>> textures_;
    std::map<std::string, TextureHandle> textures_by_path_;
    std::map<std::string, std::string> fonts_;
    std::set<uint32_t> opaque_;  // texture ids without a transparent pixel
    std::set<std::string> reported_;
    size_t last_items_ = 0;
    bool ui_covers_screen_ = false;
    std::vector<UiCommand> ui_;             // this frame's UI, built by draw_world
    std::optional<uint64_t> prepared_for_;  // the scene load prepare last ran for
};

}  // namespace td
