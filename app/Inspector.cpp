/*
 * Turns the state of the running game into readable text by two routes that share their helpers.
 * describe lists the frame figures, class-wide values, profile and object tree as plain lines,
 * which text_commands wraps in UI commands; draw shows the same kinds of content as ImGui widgets.
 * The flag imgui_, set once init has the backend running, chooses between the routes, and visible_
 * silences both. Values are read afresh on each call, so no game object is held from one frame to
 * the next.
 */
#include "app/Inspector.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <typeindex>

#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/Prefs.h"

#ifdef TD_HAVE_IMGUI
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#endif

namespace td {

namespace {

// Uses the component's own class info if it carries one, else looks up its dynamic type in the
// registry. The result can be null for an unregistered class, which callers show as "?".
const ClassInfo* info_of(const Runtime& rt, const Component& c) {
    if (c.class_info()) return c.class_info();
    return const_cast<Runtime&>(rt).registry().find(std::type_index(typeid(c)));
}

std::string class_name(const Runtime& rt, const Component& c) {
    const ClassInfo* info = info_of(rt, c);
    return info ? info->name : std::string("?");
}

// The quotes keep a stored text "5" apart from the number 5.
std::string value_text(const Prefs::Value& v) {
    if (auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
    return "\"" + std::get<std::string>(v) + "\"";
}

std::string frame_line(const Runtime& rt, const InspectorFrame& f) {
    char buf[256];
    // A smoothed time of 0, as before the first measurement, prints 0 fps instead of dividing by
    // zero; 20 ms prints 50 fps. snprintf cuts text that would overrun the buffer.
    std::snprintf(buf, sizeof buf,
                  "frame %.1f ms (smoothed %.1f ms, %.0f fps)\nitems %zu  draw calls %d  "
                  "triangles %d",
                  f.frame_ms, f.smooth_ms, f.smooth_ms > 0 ? 1000.0f / f.smooth_ms : 0.0f,
                  f.scene_items, f.draw_calls, f.triangles);
    std::string s = buf;
    std::snprintf(buf, sizeof buf, "scene %s (%d)  frame %lld  game time %.2f s  time scale %.2f",
                  rt.scene_name.c_str(), rt.scene_index, (long long)rt.time().frame,
                  rt.time().game_time, rt.time().time_scale);
    return s + "\n" + buf;
}

// Every class-wide value as "Class.name = value", and the class-wide instances' fields.
std::vector<std::string> class_value_lines(const Runtime& rt) {
    std::vector<std::string> out;
    Runtime& r = const_cast<Runtime&>(rt);
    for (auto& info : r.registry().classes()) {
        for (auto& v : info->class_values)
            out.push_back(info->name + "." + v.name + " = " + v.write().dump());
        // Two separate checks: a class may have no instance getter at all, or a getter that
        // returns null while no instance exists.
        if (info->instance) {
            if (Component* c = info->instance())
                for (const FieldInfo* f : info->all_fields())
                    out.push_back(info->name + ".instance." + f->name + " = " +
                                  f->write(*c).dump());
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> Inspector::describe(Runtime& rt, const InspectorFrame& f) {
    std::vector<std::string> lines;
    const std::string fl = frame_line(rt, f);
    // Splits the frame text at its line breaks. For the last piece find gives npos, which min
    // turns into the text's size, so start ends one past it and the loop stops. "ab\ncd" gives
    // "ab" (start becomes 3), then "cd" (start becomes 6, beyond the size of 5).
    for (size_t start = 0; start <= fl.size();) {
        const size_t nl = std::min(fl.find('\n', start), fl.size());
        lines.push_back(fl.substr(start, nl - start));
        start = nl + 1;
    }
    lines.push_back("-- class-wide values --");
    for (auto& l : class_value_lines(rt))
        lines.push_back("  " + l);
    lines.push_back("-- profile --");
    for (auto& [k, v] : rt.prefs().entries())
        lines.push_back("  " + k + " = " + value_text(v));
    lines.push_back("-- objects --");
    // A std::function, so that the lambda can call itself by name for the children.
    std::function<void(const Object&, int)> visit = [&](const Object& o, int depth) {
        // Two spaces per level on top of the section's own two: a root is indented by 2, its
        // grandchild by 6.
        std::string line(size_t(depth) * 2 + 2, ' ');
        line += o.name + (o.shown() ? "" : "  (hidden)");
        for (auto& c : o.components())
            line += "  " + class_name(rt, *c) + (c->is_enabled() ? "" : " (off)");
        lines.push_back(line);
        for (auto& ch : o.children())
            visit(*ch, depth + 1);
    };
    for (auto& root : rt.roots())
        visit(*root, 0);
    return lines;
}

// ---- ImGui ----------------------------------------------------------------------------------

struct Inspector::Gui {
#ifdef TD_HAVE_IMGUI
    ImGuiContext* context = nullptr;
    bool backend = false;
    // The order matters: the backend's shutdown works on the current ImGui context, so that
    // context is selected first and destroyed last. The shutdown also frees OpenGL objects, so the
    // GL context must still be current when the inspector goes. After a failed backend start only
    // the ImGui context is destroyed.
    ~Gui() {
        if (!context) return;
        ImGui::SetCurrentContext(context);
        if (backend) ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext(context);
    }
#endif
};

Inspector::Inspector() : gui_(std::make_unique<Gui>()) {}
// Defaulted here and not in the header, because unique_ptr needs the complete Gui to delete it.
Inspector::~Inspector() = default;

bool Inspector::init(std::string& error) {
#ifdef TD_HAVE_IMGUI
    gui_->context = ImGui::CreateContext();
    ImGui::SetCurrentContext(gui_->context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini next to the player's files
    ImGui::StyleColorsDark();
    // On failure imgui_ stays false, so text_commands takes over while event and draw do nothing.
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error = "the inspector's OpenGL backend did not start";
        return false;
    }
    gui_->backend = true;
    imgui_ = true;
    return true;
#elif defined(__EMSCRIPTEN__)
    (void)error;
    return true;  // a player's page has no inspector: F1 does nothing there
#else
    error = "built without Dear ImGui: the inspector draws as text";
    return false;
#endif
}

bool Inspector::event(const WindowEvent& e, int drawable_height) {
#ifdef TD_HAVE_IMGUI
    if (!imgui_ || !visible_) return false;
    ImGui::SetCurrentContext(gui_->context);
    ImGuiIO& io = ImGui::GetIO();
    // Flips the vertical axis: at a height of 720, y = 0 becomes 719 and y = 719 becomes 0.
    const float y = float(drawable_height) - 1.0f - e.y;  // ImGui measures from the top
    switch (e.type) {
        case WindowEventType::MouseMove:
            io.MousePos = {e.x, y};
            // ImGui works this flag out in NewFrame, so the answer reflects the pointer as of the
            // last frame drawn, not the position just set.
            return io.WantCaptureMouse;
        case WindowEventType::MouseDown:
        case WindowEventType::MouseUp: {
            io.MousePos = {e.x, y};
            // ImGui numbers its buttons 0 left, 1 right, 2 middle. Button 1 maps to 0 and 3 to 1;
            // whatever else arrives shares slot 2.
            const int b = e.button == 1 ? 0 : e.button == 3 ? 1 : 2;
            const bool was = io.WantCaptureMouse;
            io.MouseDown[b] = e.type == WindowEventType::MouseDown;
            return was;
        }
        case WindowEventType::Wheel:
            // Added up, since several wheel events can arrive before the next frame; ImGui resets
            // the sums when a frame ends.
            io.MouseWheel += e.dy;
            io.MouseWheelH += e.dx;
            return io.WantCaptureMouse;
        default:
            return false;
    }
#else
    (void)e;
    (void)drawable_height;
    return false;
#endif
}

void Inspector::text_commands(Runtime& rt, const InspectorFrame& f, int width, int height,
                              std::vector<UiCommand>& out) {
    if (!visible_ || imgui_) return;
    constexpr float kSize = 13.0f, kLine = 16.0f;
    const std::vector<std::string> lines = describe(rt, f);
    const float w = std::min(float(width), 640.0f);
    UiQuad back;
    back.rect = {0, 0, w, float(height)};
    back.colour = {0.05f, 0.05f, 0.08f, 0.82f};
    out.push_back(back);
    std::string text;
    // How many lines fit, and at least one however low the window. A height of 720 gives (720 -
    // 16) / 16 = 44 lines, so 50 lines show 44 and "... 6 more lines". kLine serves this count
    // alone and is not passed on with the text, so it has to suit kSize.
    const size_t fit = size_t(std::max(1.0f, (float(height) - 16.0f) / kLine));
    for (size_t i = 0; i < lines.size() && i < fit; ++i)
        text += lines[i] + "\n";
    if (lines.size() > fit) text += "... " + std::to_string(lines.size() - fit) + " more lines";
    UiText t;
    t.text = text;
    t.size = kSize;
    t.colour = {0.9f, 0.95f, 0.9f, 1};
    t.rect = {8, 0, w - 16, float(height) - 8};
    out.push_back(t);
}

void Inspector::draw(Runtime& rt, const InspectorFrame& f, int width, int height, float dt) {
#ifdef TD_HAVE_IMGUI
    if (!imgui_ || !visible_) return;
    ImGui::SetCurrentContext(gui_->context);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {float(width), float(height)};
    // ImGui needs a positive time step, so a first or paused frame with dt = 0 counts as 1/60 s.
    // Size and step must be set before NewFrame, which reads them.
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();

    // These apply on the window's first appearance only, so the user can move and resize it
    // afterwards; with no ini file, each run starts from them again.
    ImGui::SetNextWindowPos({10, 10}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({520, float(height) * 0.8f}, ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Inspector (F1)")) {
        const std::string fl = frame_line(rt, f);
        ImGui::TextUnformatted(fl.c_str());
        if (ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen)) {
            std::function<void(const Object&)> node = [&](const Object& o) {
                const bool shown = o.shown();
                if (!shown) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.55f, 0.55f, 1));
                // ImGui derives a node's identity from its label but does not display what follows
                // "##". The address there keeps siblings of the same name from opening and closing
                // together.
                const std::string label = o.name + (shown ? "" : " (hidden)") + "##" +
                                          std::to_string(reinterpret_cast<uintptr_t>(&o));
                const bool open = ImGui::TreeNode(label.c_str());
                // Popped before the early return below, so the grey covers this label alone and
                // the style stack stays balanced.
                if (!shown) ImGui::PopStyleColor();
                if (!open) return;
                for (auto& c : o.components()) {
                    const ClassInfo* info = info_of(rt, *c);
                    const std::string cl = (info ? info->name : std::string("?")) +
                                           (c->is_enabled() ? "" : " (off)") + "##" +
                                           std::to_string(reinterpret_cast<uintptr_t>(c.get()));
                    if (ImGui::TreeNode(cl.c_str())) {
                        if (info)
                            for (const FieldInfo* fi : info->all_fields())
                                ImGui::Text("%s = %s", fi->name.c_str(),
                                            fi->write(*c).dump().c_str());
                        ImGui::TreePop();
                    }
                }
                for (auto& ch : o.children())
                    node(*ch);
                // Needed for open nodes only; a closed one has already returned, and an extra
                // TreePop would upset ImGui's stack.
                ImGui::TreePop();
            };
            for (auto& root : rt.roots())
                node(*root);
        }
        if (ImGui::CollapsingHeader("Class-wide values")) {
            for (auto& l : class_value_lines(rt))
                ImGui::TextUnformatted(l.c_str());
        }
        if (ImGui::CollapsingHeader("Profile")) {
            for (auto& [k, v] : rt.prefs().entries())
                ImGui::Text("%s = %s", k.c_str(), value_text(v).c_str());
        }
    }
    // End must be called even when Begin returns false, as it does for a collapsed window.
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
#else
    (void)rt;
    (void)f;
    (void)width;
    (void)height;
    (void)dt;
#endif
}

}  // namespace td
