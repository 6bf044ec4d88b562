#pragma once
// The developer inspector (F1): the scene tree with shown flags and component fields, the
// game's class-wide values, the profile entries and the frame time. Drawn with Dear ImGui when
// the build has it (TD_HAVE_IMGUI), otherwise as plain text through our own UI commands. The
// web build has none: it never shows.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/RenderTypes.h"
#include "platform/render/WindowEvent.h"

namespace td {

class Runtime;
class Registry;
class Prefs;
struct FrameStats;

struct InspectorFrame {
    float frame_ms = 0;      // real time of the last frame
    float smooth_ms = 0;     // smoothed
    size_t scene_items = 0;  // mesh and terrain items drawn
    int draw_calls = 0;
    int triangles = 0;
};

class Inspector {
public:
    Inspector();
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    // Call with the GL context current. False (and the text fallback is used) on failure.
    bool init(std::string& error);

    bool visible() const { return visible_; }
#ifdef __EMSCRIPTEN__
    void toggle() {}  // compiled out of the web build
#else
    void toggle() {
        visible_ = !visible_;
    }
#endif

    // Mouse events for the inspector's own widgets; true when it takes the event (the pointer
    // is over one of its windows), so the game does not see it.
    bool event(const WindowEvent& e, int drawable_height);

    // The text fallback's commands (nothing when ImGui draws or the inspector is hidden).
    void text_commands(Runtime& rt, const InspectorFrame& f, int width, int height,
                       std::vector<UiCommand>& out);
    // Draws the ImGui windows into the current frame (nothing without ImGui or when hidden).
    void draw(Runtime& rt, const InspectorFrame& f, int width, int height, float dt);

    // The inspector's content as plain lines (the text fallback; also handy in tests).
    static std::vector<std::string> describe(Runtime& rt, const InspectorFrame& f);

private:
    bool visible_ = false;
    bool imgui_ = false;
    struct Gui;
    std::unique_ptr<Gui> gui_;
};

}  // namespace td
