#include "app/Desktop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

#include "app/Controls.h"
#include "app/Game.h"
#include "app/Inspector.h"
#include "app/Options.h"
#include "app/SceneDrawAds.h"
#include "platform/ads/Ads.h"
#include "platform/input/Input.h"
#include "platform/input/Script.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneDrawer.h"
#include "platform/render/Window.h"
#include "platform/render/register.h"
#include "platform/ui/ScriptPlayer.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/register.h"

namespace td {

namespace {

constexpr float kMaxFrameSeconds = 0.1f;
constexpr float kFixedStep = 1.0f / 60.0f;

int fail(const std::string& msg) {
    std::fprintf(stderr, "touchdown: %s\n", msg.c_str());
    return 2;
}

std::filesystem::path assets_dir(const Options& opt) {
    return opt.assets.empty() ? default_assets_dir() : std::filesystem::path(opt.assets);
}

// What drawing needs from the game; Game sets most of it up, this fills in what it leaves out.
void ensure_drawing_parts(Game& game) {
    if (!game.registry.find("Canvas")) register_ui(game.registry);
    if (!game.registry.find("Camera")) register_render(game.registry);
    install_ui(*game.runtime);
    install_render(*game.runtime);
}

// Applies a script's seed, clock, culture and profile entries around Game::init; "" or what
// went wrong.
std::string init_game(Game& game, GameConfig cfg, const Script* script) {
    if (script) {
        if (script->seed) cfg.seed = *script->seed;
        if (!script->culture.empty()) cfg.culture = script->culture;
    }
    if (auto e = game.init(cfg); !e.empty()) return e;
    ensure_drawing_parts(game);
    if (script) {
        if (!script->clock.empty()) {
            auto t = parse_iso(script->clock);
            if (!t) return "the script's clock '" + script->clock + "' is not a date and time";
            game.clock.set(*t);
        }
        for (auto& [key, value] : script->profile) {
            if (auto* i = std::get_if<int>(&value))
                game.prefs->set_int(key, *i);
            else
                game.prefs->set_string(key, std::get<std::string>(value));
        }
    }
    return "";
}

std::string load_script(const Options& opt, std::optional<Script>& out) {
    if (opt.script.empty()) return "";
    ScriptParse p = load_script_file(opt.script);
    if (!p.ok()) {
        std::string all;
        for (auto& e : p.errors)
            all += (all.empty() ? "" : "\n  ") + e;
        return all;
    }
    out = std::move(p.script);
    return "";
}

Controls make_controls(const std::filesystem::path& assets, Log& log) {
    ControlPaths paths;
    const auto file = assets / "controls.json";
    std::string error;
    if (!std::filesystem::exists(file))
        log.warning(file.string() + ": missing; the keys use the standard control paths");
    else if (!load_control_paths(file, paths, error))
        log.error(error + "\n(the keys use the standard control paths)");
    return Controls(paths);
}

// Real fingers get small ids of their own, after the mouse's 0 and below the virtual ones.
class FingerIds {
public:
    int down(int64_t sdl_id) {
        int id = 1;
        while (used(id))
            ++id;
        ids_[sdl_id] = id;
        return id;
    }
    int find(int64_t sdl_id) const {
        auto it = ids_.find(sdl_id);
        return it == ids_.end() ? -1 : it->second;
    }
    void up(int64_t sdl_id) { ids_.erase(sdl_id); }

private:
    bool used(int id) const {
        for (auto& [k, v] : ids_)
            if (v == id) return true;
        return false;
    }
    std::map<int64_t, int> ids_;
};

}  // namespace

int run_desktop(const Options& opt) {
    std::optional<Script> script;
    if (auto e = load_script(opt, script); !e.empty()) return fail(e);

    WindowOptions wo;
    wo.width = opt.width;
    wo.height = opt.height;
    std::string error;
    auto window = Window::open(wo, error);
    if (!window) return fail(error + " (use --headless without a display)");
    auto renderer = make_gl_renderer();
    const auto assets = assets_dir(opt);
    RendererOptions ro;
    ro.default_font = (assets / "fonts" / "DejaVuSans.ttf").string();
    if (!renderer->init(ro, error)) return fail(error);

    int width = 0, height = 0;
    window->drawable_size(width, height);

    Game game;
    GameConfig cfg;
    cfg.assets_dir = assets;
    cfg.profile = opt.profile.empty() ? default_profile_path() : std::filesystem::path(opt.profile);
    cfg.width = width;
    cfg.height = height;
    cfg.headless = false;
    cfg.seed = std::random_device{}();
    if (auto e = init_game(game, cfg, script ? &*script : nullptr); !e.empty()) return fail(e);
    const std::string scene = !opt.scene.empty() ? opt.scene : script ? script->scene : "";
    if (auto e = game.start(scene); !e.empty()) return fail(e);

    Runtime& rt = *game.runtime;
    Input& input = *rt.module<Input>();
    Controls controls = make_controls(assets, game.log);
    SceneDrawer drawer(*renderer);
    Inspector inspector;
    if (!inspector.init(error)) game.log.info(error);
    std::optional<ScriptPlayer> player;
    if (script)
        player.emplace(
            *script, rt, input, [&](double s) { game.clock.advance(s); }, opt.script);

    FingerIds fingers;
    bool mouse_finger = false;
    // SDL keeps the screen awake by default; the game asks for that with never_sleep.
    bool screen_saver_off = false;
    window->set_screen_saver(true);
    std::vector<WindowEvent> events;
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    const auto started = last;
    float frame_ms = 0;
    float smooth_ms = 1000.0f / 60.0f;
    bool running = true;

    while (running && !rt.quit_requested) {
        events.clear();
        window->poll(events);
        Ads* ads = rt.module<Ads>();
        for (const WindowEvent& e : events) {
            const Vec2 pos{e.x, e.y};
            switch (e.type) {
                case WindowEventType::Quit:
                    running = false;
                    break;
                case WindowEventType::Resize:
                    width = e.width;
                    height = e.height;
                    break;
                case WindowEventType::Suspend:
                    game.flush();  // a player who leaves the window keeps what was saved
                    break;
                case WindowEventType::KeyDown:
                case WindowEventType::KeyUp: {
                    const bool down = e.type == WindowEventType::KeyDown;
                    if (down && !e.repeat && e.key == "F11") {
                        window->toggle_fullscreen();
                        break;
                    }
                    if (down && !e.repeat && e.key == "F1") {
                        inspector.toggle();
                        break;
                    }
                    if (e.key == "Escape" && ads && ads->card()) {
                        // The back key closes the card once it may be closed; the game
                        // behind it does not see the key.
                        if (down && ads->close_available()) ads->close();
                        break;
                    }
                    if (e.key != "Escape") controls.key(e.key, down, e.repeat);
                    if (!e.repeat) input.key_event(e.key, down);
                    break;
                }
                case WindowEventType::MouseDown:
                case WindowEventType::MouseUp: {
                    const bool down = e.type == WindowEventType::MouseDown;
                    if (inspector.event(e, height) && down) break;
                    if (down && ads && ad_card_press(*ads, pos, width, height)) break;
                    input.mouse_button(e.button == 1 ? 0 : e.button == 3 ? 1 : 2, down, pos);
                    if (e.button != 1) break;
                    if (down) {
                        input.press_finger(0, pos);
                        mouse_finger = true;
                    } else if (mouse_finger) {
                        input.release_finger(0);
                        mouse_finger = false;
                    }
                    break;
                }
                case WindowEventType::MouseMove:
                    inspector.event(e, height);
                    input.mouse_move(pos);
                    if (mouse_finger) input.move_finger(0, pos);
                    break;
                case WindowEventType::Wheel:
                    if (!inspector.event(e, height)) input.wheel(e.dy);
                    break;
                case WindowEventType::FingerDown:
                    if (ads && ad_card_press(*ads, pos, width, height)) break;
                    input.press_finger(fingers.down(e.finger), pos);
                    break;
                case WindowEventType::FingerMove:
                    if (int id = fingers.find(e.finger); id >= 0) input.move_finger(id, pos);
                    break;
                case WindowEventType::FingerUp:
                    if (int id = fingers.find(e.finger); id >= 0) input.release_finger(id);
                    fingers.up(e.finger);
                    break;
                case WindowEventType::GamepadAxis:
                    controls.gamepad_axis(e.key, e.value);
                    if (e.key == "LeftX") input.set_axis("Horizontal", e.value);
                    if (e.key == "LeftY") input.set_axis("Vertical", e.value);
                    break;
                case WindowEventType::GamepadButtonDown:
                case WindowEventType::GamepadButtonUp: {
                    const bool down = e.type == WindowEventType::GamepadButtonDown;
                    if (e.key == "Start" || e.key == "Back") {
                        if (ads && ads->card()) {
                            if (down && ads->close_available()) ads->close();
                        } else {
                            input.key_event("Escape", down);
                        }
                    } else {
                        controls.gamepad_button(e.key, down);
                    }
                    break;
                }
                case WindowEventType::GamepadRemoved:
                    controls.release_all(input);
                    break;
                default:
                    break;
            }
        }
        if (!running) break;

        const auto now = clock::now();
        const float real_dt = std::chrono::duration<float>(now - last).count();
        last = now;
        const float dt = std::clamp(real_dt, 0.0f, kMaxFrameSeconds);
        frame_ms = real_dt * 1000.0f;
        // Real time, not the game's scaled smoothing, which stands still while paused.
        smooth_ms = smooth_ms + (frame_ms - smooth_ms) * 0.1f;

        rt.time().screen_width = width;
        rt.time().screen_height = height;
        controls.update(rt, input, dt);
        if (player) player->update(std::chrono::duration<double>(now - started).count());
        game.step(dt);

        std::vector<UiCommand> extra;
        if (ads) ad_commands(*ads, width, height, extra);
        InspectorFrame info;
        info.frame_ms = frame_ms;
        info.smooth_ms = smooth_ms;
        info.scene_items = drawer.last_item_count();
        const FrameStats stats = renderer->stats();
        info.draw_calls = stats.draw_calls;
        info.triangles = stats.triangles;
        inspector.text_commands(rt, info, width, height, extra);
        drawer.draw(rt, width, height, extra);
        inspector.draw(rt, info, width, height, dt);
        renderer->end_frame();
        window->swap();

        if (rt.time().never_sleep != screen_saver_off) {
            screen_saver_off = rt.time().never_sleep;
            window->set_screen_saver(!screen_saver_off);
        }
        // Pace to the requested rate, or to the display's when none is asked for.
        const int rate =
            rt.time().target_frame_rate > 0 ? rt.time().target_frame_rate : window->refresh_rate();
        const auto due = now + std::chrono::duration_cast<clock::duration>(
                                   std::chrono::duration<double>(1.0 / std::max(rate, 1)));
        std::this_thread::sleep_until(due);
    }
    controls.release_all(input);
    game.flush();
    return 0;
}

int run_screenshot(const Options& opt) {
    std::optional<Script> script;
    if (auto e = load_script(opt, script); !e.empty()) return fail(e);

    WindowOptions wo;
    wo.title = "Touchdown screenshot";
    wo.width = opt.width;
    wo.height = opt.height;
    wo.hidden = true;
    wo.resizable = false;
    wo.high_dpi = false;
    std::string error;
    auto window = Window::open(wo, error);
    if (!window) return fail(error + " (screenshots need a display; try xvfb-run)");
    auto renderer = make_gl_renderer();
    const auto assets = assets_dir(opt);
    RendererOptions ro;
    ro.offscreen = true;
    ro.default_font = (assets / "fonts" / "DejaVuSans.ttf").string();
    if (!renderer->init(ro, error)) return fail(error);

    Game game;
    GameConfig cfg;
    cfg.assets_dir = assets;
    cfg.profile = opt.profile;
    cfg.width = opt.width;
    cfg.height = opt.height;
    cfg.headless = true;  // the fixed clock and no sound: a picture of a headless run
    if (auto e = init_game(game, cfg, script ? &*script : nullptr); !e.empty()) return fail(e);
    const std::string scene = !opt.scene.empty() ? opt.scene : script ? script->scene : "";
    if (auto e = game.start(scene); !e.empty()) return fail(e);

    Runtime& rt = *game.runtime;
    std::optional<ScriptPlayer> player;
    if (script)
        player.emplace(
            *script, rt, *rt.module<Input>(), [&](double s) { game.clock.advance(s); }, opt.script);

    int64_t frames = 60;
    if (opt.frames)
        frames = *opt.frames;
    else if (opt.seconds)
        frames = int64_t(*opt.seconds * 60.0 + 0.5);
    else if (script && script->until.frames)
        frames = *script->until.frames;
    else if (script && script->until.seconds)
        frames = int64_t(*script->until.seconds * 60.0 + 0.5);

    for (int64_t f = 0; f < frames && !rt.quit_requested; ++f) {
        if (player) player->update(double(f) / 60.0);
        game.step(kFixedStep);
    }

    SceneDrawer drawer(*renderer);
    std::vector<UiCommand> extra;
    if (Ads* ads = rt.module<Ads>()) ad_commands(*ads, opt.width, opt.height, extra);
    drawer.draw(rt, opt.width, opt.height, extra);
    const Bitmap shot = renderer->read_pixels();
    renderer->end_frame();
    game.flush();
    if (shot.empty()) return fail("the frame could not be read back");
    if (!write_png(opt.screenshot, shot, error)) return fail(error);
    return 0;
}

}  // namespace td
