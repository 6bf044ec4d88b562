// The drawing backend's interface: meshes and textures in, one frame of plain data out.
// The OpenGL implementation (make_gl_renderer) needs a current GL 3.3 core context (a WebGL 2
// one in the web build), which the Window provides; the renderer itself never touches SDL.
//
// A frame: begin_frame, any number of draw_scene (one per camera, in depth order), draw_ui,
// then read_pixels if a screenshot is wanted, end_frame, and the window's swap.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/RenderTypes.h"

namespace td {

class Font;

struct RendererOptions {
    // Draw into a framebuffer of the frame's size instead of the window, so screenshots do not
    // depend on the window being visible or on the window manager.
    bool offscreen = false;
    // TrueType file for UiText that names no font.
    std::string default_font;
};

// What the last frame cost, for benchmarks and the developer overlay.
struct FrameStats {
    int draw_calls = 0;
    int triangles = 0;
    int culled_items = 0;   // items and terrain chunks outside the view, or props past the fog
    int texture_binds = 0;  // texture changes while drawing (uploads not counted)
    int ui_batches = 0;     // the 2D pass's draws, one per run of the same texture
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Call once, with the context current. False with the reason in error on failure.
    virtual bool init(const RendererOptions& options, std::string& error) = 0;

    virtual MeshHandle upload_mesh(const MeshData& mesh) = 0;
    // The mesh make_height_field would give (same frame and colours), cut into chunks that
    // are culled on their own and drawn coarser with distance: a large terrain stays cheap.
    virtual MeshHandle upload_height_field(const std::vector<float>& heights, int cols, int rows,
                                           float cell_size, const TerrainColours& colours = {}) = 0;
    // Replaces the mesh's data (same handle); an unknown handle is ignored.
    virtual void update_mesh(MeshHandle mesh, const MeshData& data) = 0;
    virtual void release_mesh(MeshHandle mesh) = 0;

    // An invalid handle with "path: reason" in error if the file cannot be read.
    virtual TextureHandle load_texture(const std::string& path, std::string& error) = 0;
    // Rows top down, as Bitmap holds them; uv (0, 0) is the image's lower-left corner.
    virtual TextureHandle create_texture(const Bitmap& image, bool smooth = true) = 0;
    virtual void release_texture(TextureHandle texture) = 0;

    // The font of a path, loaded on first use and kept; nullptr with the reason in error.
    // UiText loads its font the same way; a font that fails is reported once in errors().
    virtual Font* font(const std::string& path, std::string& error) = 0;

    virtual void begin_frame(int width, int height, double time) = 0;
    virtual void draw_scene(const SceneFrame& frame) = 0;
    // In order, on top of the scene, pixels from the lower left of the frame.
    virtual void draw_ui(const std::vector<UiCommand>& commands) = 0;
    virtual void end_frame() = 0;
    // The frame so far, rows top down. Call before end_frame and the swap.
    virtual Bitmap read_pixels() = 0;
    // Waits until the GPU has finished everything asked so far (for timing).
    virtual void finish() = 0;

    // The 3D world's share of the frame's size along each side (0.25..1; NaN means 1). Below 1
    // the frame's cameras share a smaller target, scaled up into the frame at the first draw_ui
    // (or read_pixels, end_frame); the UI, and any camera drawn after that, keep the frame's
    // size.
    virtual void set_world_scale(float scale) = 0;
    virtual float world_scale() const = 0;
    // Compiles and runs every shader once, so that the first frame that needs one does not
    // stall (call under the loading screen, after a scene's uploads).
    virtual void warm_up() = 0;
    // Loads the fonts of the texts among commands and bakes and uploads the sizes they use,
    // drawing nothing: at a scene's load, so that the first frame showing them does not.
    virtual void prepare_ui(const std::vector<UiCommand>& commands) = 0;

    virtual FrameStats stats() const = 0;
    // Problems met while drawing (for example a font that does not load), each once;
    // taking them clears the list.
    virtual std::vector<std::string> take_errors() = 0;
};

std::unique_ptr<Renderer> make_gl_renderer();

}  // namespace td
