// The scene drawer. Sections:
//   uploads                     meshes, terrain, textures and fonts, each uploaded once
//   the scene                   the 3D world's plain data for the renderer
//   the UI                      widgets, screen images and the overlay, less what is covered
//   a new scene, and the frame  a scene's first-frame uploads, and the two halves of a frame
#include "platform/render/SceneDrawer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/render/MeshAsset.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SceneComponents.h"
#include "platform/scene/HeightField.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace td {

namespace {

// Multiplies channel by channel, alpha included, so white changes nothing: the box colour's alpha
// 0.6 under a control alpha of 0.5 gives 0.3.
Color tint(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Screen images use the classic convention: 50% grey is the texture's own colour and alpha 0.5
// is opaque, so the tint doubles.
Color screen_image_tint(Color c) {
    // The clamp makes everything from 0.5 up saturate: 0.25 becomes 0.5, while 0.5 and 0.8 both
    // become 1.
    return {std::min(1.0f, c.r * 2), std::min(1.0f, c.g * 2), std::min(1.0f, c.b * 2),
            std::min(1.0f, c.a * 2)};
}

// The meaning of the number depends on the fill: 1 is right for a horizontal or radial fill but
// top for a vertical one. Numbers outside the known ones fall back to left for horizontal and
// bottom for the other two.
FillOrigin fill_origin(ImageFill m, int origin) {
    switch (m) {
        case ImageFill::Horizontal:
            return origin == 1 ? FillOrigin::Right : FillOrigin::Left;
        case ImageFill::Vertical:
            return origin == 1 ? FillOrigin::Top : FillOrigin::Bottom;
        case ImageFill::Radial360:
            switch (origin) {
                case 1:
                    return FillOrigin::Right;
                case 2:
                    return FillOrigin::Top;
                case 3:
                    return FillOrigin::Left;
                default:
                    return FillOrigin::Bottom;
            }
        default:
            return FillOrigin::Default;
    }
}

FillMethod fill_method(ImageFill m) {
    switch (m) {
        case ImageFill::Horizontal:
            return FillMethod::Horizontal;
        case ImageFill::Vertical:
            return FillMethod::Vertical;
        case ImageFill::Radial360:
            return FillMethod::Radial;
        default:
            return FillMethod::None;
    }
}

// Overlay controls: the look of the classic immediate-mode skin.
constexpr Color kBoxColour{0.1f, 0.1f, 0.1f, 0.6f};
constexpr Color kButtonColour{0.28f, 0.28f, 0.3f, 0.85f};
constexpr Color kButtonPressedColour{0.45f, 0.45f, 0.5f, 0.9f};
constexpr Color kWindowColour{0.12f, 0.12f, 0.14f, 0.8f};
constexpr float kOverlayFontSize = 14.0f;

}  // namespace

// The renderer must outlive the drawer, since the handles go back to it here. textures_by_path_ is
// left out on purpose: its handles are the ones held in textures_, and walking both would release
// them twice. Failed meshes are stored with id 0 and pass through here too.
SceneDrawer::~SceneDrawer() {
    for (auto& [name, m] : meshes_)
        renderer_.release_mesh(m);
    for (auto& [key, t] : terrains_)
        renderer_.release_mesh(t.second);
    for (auto& [key, t] : textures_)
        renderer_.release_texture(t.second);
}

void SceneDrawer::report(Runtime& rt, const std::string& message) {
    // The set is keyed by the whole text, so a problem that recurs each frame is logged once,
    // while another object path or reason counts as a new message.
    if (reported_.insert(message).second) rt.log().error(message);
}

// ---- uploads ----------------------------------------------------------------------------------

MeshHandle SceneDrawer::primitive(const std::string& name) {
    // Primitives share meshes_ with mesh files, keyed by name. The shapes are unit sized because
    // the object's scale gives the real size; the capsule is 2 high, two caps of 0.5 and a
    // straight part of 1. An unknown name returns the empty handle without being cached.
    if (auto it = meshes_.find(name); it != meshes_.end()) return it->second;
    MeshData data;
    if (name == "box")
        data = make_box({1, 1, 1});
    else if (name == "plane")
        data = make_plane(1, 1, 8);  // divisions keep the light and fog of large planes smooth
    else if (name == "sphere")
        data = make_sphere(0.5f, 16);
    else if (name == "cylinder")
        data = make_cylinder(0.5f, 1.0f, 16);
    else if (name == "cone")
        data = make_cone(0.5f, 1.0f, 16);
    else if (name == "capsule")
        data = make_capsule(0.5f, 2.0f, 16);
    else if (name == "wedge")
        data = make_wedge({1, 1, 1});
    else
        return {};
    const MeshHandle h = renderer_.upload_mesh(data);
    meshes_[name] = h;
    return h;
}

MeshHandle SceneDrawer::mesh(Runtime& rt, const std::string& name, const Object& who,
                             const char* cls) {
    // Primitive names are tested first, so they win over an asset of the same name. who and cls
    // serve just the error text; as the result is cached by name, a broken file is reported for
    // the first component that asked for it.
    if (MeshRenderer::is_primitive(name)) return primitive(name);
    if (auto it = meshes_.find(name); it != meshes_.end()) return it->second;
    std::string err;
    auto asset = rt.assets().get<MeshAsset>(name, &err);
    MeshHandle h;
    if (asset)
        h = renderer_.upload_mesh(asset->data);
    else
        report(rt, who.path() + ": " + cls + ".mesh: " + err);
    meshes_[name] = h;  // a failure is remembered too: reported once, not retried every frame
    return h;
}

MeshHandle SceneDrawer::terrain(const TerrainRenderer& t) {
    // Without a file of its own it draws its object's HeightFieldCollider, in the collider's
    // world units: exactly the ground the physics uses.
    std::shared_ptr<const HeightField> field = t.heightField;
    // Stays null when the renderer has its own field; the code below uses that to choose between
    // scaling the file and taking the collider's field as it is.
    const HeightFieldSource* collider = nullptr;
    if (!field) {
        collider = t.object().get_component<HeightFieldSource>();
        if (collider) field = collider->field();
    }
    if (!field) return {};
    // The key covers what shapes the upload, so renderers with equal settings share one mesh and a
    // changed band height leads to a new one. Collider fields are drawn unscaled, so the
    // renderer's own scale and cell size are zeroed; otherwise two renderers differing just in
    // those would upload the same ground twice.
    const TerrainKey key{field.get(),
                         collider ? 0.0f : t.heightScale,
                         collider ? 0.0f : t.cellSize,
                         t.sandHeight,
                         t.grassHeight,
                         t.rockHeight};
    if (auto it = terrains_.find(key); it != terrains_.end()) return it->second.second;
    MeshHandle h;
    // A field that does not validate leaves the handle at id 0. That is cached below like a
    // success, so the check does not run again on the next frame.
    if (field->validate().empty()) {
        const HeightField f = collider ? *field : field->scaled(t.heightScale, t.cellSize);
        h = renderer_.upload_height_field(f.heights, f.cols, f.rows, f.cell, t.colours());
    }
    // The field is stored beside its mesh because the key holds a bare address. Keeping it alive
    // stops a later field from being allocated at the same address and being given this mesh.
    terrains_[key] = {field, h};
    return h;
}

TextureHandle SceneDrawer::texture(const std::shared_ptr<Texture>& tex) {
    if (!tex || tex->width <= 0 || tex->height <= 0) return {};
    if (auto it = textures_.find(tex.get()); it != textures_.end()) return it->second.second;
    const TextureHandle h = renderer_.create_texture(*tex);  // a texture is a bitmap
    // Holding the shared pointer keeps the address used as key from being reused by another
    // texture, as with terrains.
    textures_[tex.get()] = {tex, h};
    // Whether an image of it can hide what lies under it.
    bool solid = true;
    // Pixels are four bytes with alpha last, so this reads bytes 3, 7, 11 and so on, and stops at
    // the first that is not 255. A single pixel of alpha 254 is enough to make the texture not
    // solid.
    for (size_t i = 3; solid && i < tex->rgba.size(); i += 4)
        solid = tex->rgba[i] == 255;
    // drop_covered looks these ids up; a texture missing from the set is treated as see-through
    // and hides nothing.
    if (solid && h.valid()) opaque_.insert(h.id);
    return h;
}

TextureHandle SceneDrawer::texture(Runtime& rt, const std::string& path, const Object& who,
                                   const char* cls) {
    // An empty path means no texture and is not an error. The path cache sits in front of the
    // cache by pointer, which owns the handle, so a path already seen skips the asset lookup.
    if (path.empty()) return {};
    if (auto it = textures_by_path_.find(path); it != textures_by_path_.end()) return it->second;
    std::string err;
    auto tex = rt.assets().get<Texture>(path, &err);
    if (!tex) report(rt, who.path() + ": " + cls + ".texture: " + err);
    const TextureHandle h = tex ? texture(tex) : TextureHandle{};
    textures_by_path_[path] = h;  // a failure is remembered: reported once, not retried
    return h;
}

std::string SceneDrawer::font_file(Runtime& rt, const std::string& rel) {
    if (rel.empty()) return "";
    if (auto it = fonts_.find(rel); it != fonts_.end()) return it->second;
    // A path that cannot be resolved is remembered as an empty string, which UiText takes as the
    // renderer's default font: the text is still drawn, and the problem is reported once.
    auto file = rt.assets().file(rel);
    std::string path = file ? file->string() : std::string();
    if (!file) report(rt, "font '" + rel + "' is not inside assets/");
    fonts_[rel] = path;
    return path;
}

// ---- the scene --------------------------------------------------------------------------------

namespace {

// Drawn: enabled, on a shown object that is not being removed.
bool drawable(const Component& c) {
    // Whether the object is shown is not tested here. Callers must take their components from
    // visit_shown or shown_components_of.
    return c.is_enabled() && !c.object().removal_pending();
}

// Where a component stands in a walk of the scene tree: roots in order, an object's components
// before its children's.
std::vector<size_t> tree_place(const Runtime& rt, const Component& c) {
    // The place is a path of indices, collected from the component up to the root and then
    // reversed. The second component of the first child of the third root gives 3, 1, 0, 1: root 2
    // plus one, child 0 plus one, the separator 0, then component 1.
    const Object& o = c.object();
    std::vector<size_t> place;
    size_t index = 0;
    while (index < o.components().size() && o.components()[index].get() != &c)
        ++index;
    place.push_back(index);
    place.push_back(0);
    for (const Object* x = &o; x; x = x->parent()) {
        size_t i = 0;
        if (const Object* p = x->parent()) {
            while (i < p->child_count() && p->child(i) != x)
                ++i;
        } else {
            while (i < rt.roots().size() && rt.roots()[i].get() != x)
                ++i;
        }
        // Adding one keeps 0 free for the separator. An object's own components then compare lower
        // than its children's, for example 3, 0, 1 before 3, 1, 0, 0.
        place.push_back(i + 1);
    }
    std::reverse(place.begin(), place.end());
    return place;
}

// The per-class lists keep the order of attachment, which differs from the tree's once
// objects are moved to other parents; where the order shows, put the tree's back.
template <class T>
std::vector<T*> in_tree_order(const Runtime& rt, std::vector<T*> items) {
    // Finding a place walks the siblings at every level up to the root, so it is skipped where
    // there is nothing to sort, and otherwise done once per item rather than inside the
    // comparison.
    if (items.size() < 2) return items;
    std::vector<std::pair<std::vector<size_t>, T*>> keyed;
    for (T* c : items)
        keyed.emplace_back(tree_place(rt, *c), c);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = keyed[i].second;
    return items;
}

// The drawable components of T, in tree order.
template <class T>
std::vector<T*> drawn(Runtime& rt) {
    // Use this where order matters: either the list is drawn in sequence or its first entry is the
    // one that counts.
    std::vector<T*> out;
    for (T* c : rt.shown_components_of<T>())
        if (drawable(*c)) out.push_back(c);
    return in_tree_order(rt, std::move(out));
}

}  // namespace

// Fills f from the shown scene through the main camera. Without a camera it returns false and
// leaves f as it was, so the caller must not draw it. Meshes, textures and terrains not met before
// are uploaded along the way.
bool SceneDrawer::build_scene(Runtime& rt, SceneFrame& f) {
    Camera* cam = RenderSystem::main_camera(rt);
    if (!cam) return false;
    // Starts from the defaults, so a frame passed in again does not pile up items, and a scene
    // without a light gets DirectionalLight's own values.
    f = SceneFrame{};
    f.camera = cam->view();

    // Stands in when the scene has no RenderSettings, giving fog from 300 to 1500. It must live as
    // long as the function, because settings may point to it further down.
    const RenderSettings defaults;
    const RenderSettings* settings = nullptr;
    const Light* light = nullptr;
    if (auto all = drawn<RenderSettings>(rt); !all.empty()) settings = all.front();
    if (auto all = drawn<Light>(rt); !all.empty()) light = all.front();

    // Opaque meshes go in any order; blended ones follow the tree, as their equal depths keep
    // the order given.
    auto add_mesh = [&](const MeshRenderer& m) {
        const Object& o = m.object();
        const MeshHandle h = mesh(rt, m.mesh, o, "MeshRenderer");
        if (!h.valid()) return;
        DrawItem item;
        item.mesh = h;
        item.model = o.local_to_world();
        item.material.colour = m.color;
        item.material.texture = texture(rt, m.texture, o, "MeshRenderer");
        item.material.emission = m.emission;
        item.material.unlit = m.unlit;
        item.material.transparent = m.transparent;
        // Mesh files come from anywhere: draw both faces rather than lose a wrong winding.
        item.material.double_sided = !MeshRenderer::is_primitive(m.mesh);
        f.items.push_back(item);
    };
    std::vector<MeshRenderer*> blended;
    // Opaque meshes are added during the visit and blended ones are set aside, so among the meshes
    // the blended ones come last in f.items, in tree order.
    rt.visit_shown<MeshRenderer>([&](MeshRenderer& m) {
        if (!drawable(m)) return;
        if (m.transparent)
            blended.push_back(&m);
        else
            add_mesh(m);
    });
    for (MeshRenderer* m : in_tree_order(rt, std::move(blended)))
        add_mesh(*m);
    rt.visit_shown<TerrainRenderer>([&](TerrainRenderer& t) {
        if (!drawable(t)) return;
        const MeshHandle h = terrain(t);
        if (!h.valid()) return;
        const Object& o = t.object();
        DrawItem item;
        item.mesh = h;
        // The scale is fixed at one because height and cell size are already built into the mesh;
        // applying the object's scale would part the drawn ground from its field. The material
        // stays at its white default, which leaves the band colours unchanged.
        item.model = Mat4::trs(o.position(), o.rotation(), {1, 1, 1});
        f.items.push_back(item);
    });
    for (WaterRenderer* w : drawn<WaterRenderer>(rt)) {
        Water water;
        const Vec3 pos = w->object().position();
        water.height = pos.y;
        water.centre = {pos.x, pos.z};
        // The renderer's water is square, so a size of 4000 by 1000 becomes 4000 each way. Wave
        // length and speed keep Water's defaults.
        water.size = std::max(w->size.x, w->size.y);
        water.colour = w->color;
        water.wave_height = w->waveHeight;
        f.water.push_back(water);
    }
    for (SpriteRenderer* s : drawn<SpriteRenderer>(rt)) {
        const Object& o = s->object();
        SpriteItem sprite;
        const Vec3 scale = o.lossy_scale();
        sprite.position = o.position();
        // Scale is taken from the whole parent chain: a width of 2 under a scale of 3 gives 6. The
        // object's rotation has no part in it, as the quad faces the camera.
        sprite.size = {s->size.x * scale.x, s->size.y * scale.y};
        sprite.colour = s->color;
        sprite.texture = texture(rt, s->texture, o, "SpriteRenderer");
        f.sprites.push_back(sprite);
    }
    for (ParticleEmitter* e : drawn<ParticleEmitter>(rt)) {
        if (e->particles().empty()) continue;
        ParticleItem item;
        e->fill(item);
        item.texture = texture(rt, e->texture, e->object(), "ParticleEmitter");
        f.particles.push_back(std::move(item));
    }

    if (!settings) settings = &defaults;
    f.ambient = settings->ambientColor;
    f.fog.enabled = settings->fogEnabled;
    f.fog.colour = settings->fogColor;
    f.fog.start = settings->fogStart;
    f.fog.end = settings->fogEnd;
    if (light) {
        f.light.direction = light->object().forward();
        f.light.colour = light->color;
        f.light.intensity = light->intensity;
    }
    // Counts meshes and terrains; water, sprites and particles are kept in other lists and are not
    // included.
    last_items_ = f.items.size();
    return true;
}

// ---- the UI -----------------------------------------------------------------------------------

UiCommand SceneDrawer::convert(Runtime& rt, const UiDrawItem& d) {
    // Text becomes a UiText; the other kinds become a quad.
    if (d.kind == UiDrawItem::Kind::Text) {
        UiText t;
        t.text = d.text;
        t.font = font_file(rt, d.font);
        t.size = d.font_size;
        t.colour = d.color;
        t.rect = d.rect;
        t.halign = d.halign == TextHAlign::Left     ? HAlign::Left
                   : d.halign == TextHAlign::Center ? HAlign::Centre
                                                    : HAlign::Right;
        t.valign = d.valign == TextVAlign::Upper    ? VAlign::Top
                   : d.valign == TextVAlign::Middle ? VAlign::Middle
                                                    : VAlign::Bottom;
        t.wrap = true;  // labels wrap inside their rectangle
        t.rotation = d.rotation;
        t.pivot = d.pivot;
        return t;
    }
    UiQuad q;
    q.rect = d.rect;
    q.colour = d.kind == UiDrawItem::Kind::ScreenImage ? screen_image_tint(d.color) : d.color;
    // An item without a texture gets id 0 and so becomes a plain rectangle in its colour.
    q.texture = texture(d.texture);
    q.fill = fill_method(d.fill_method);
    q.fill_amount = clamp01(d.fill_amount);
    q.fill_origin = fill_origin(d.fill_method, d.fill_origin);
    q.clockwise = d.fill_clockwise;
    q.rotation = d.rotation;
    q.pivot = d.pivot;
    return q;
}

void SceneDrawer::convert(Runtime& rt, const OverlayCommand& c, int h,
                          std::vector<UiCommand>& out) {
    (void)rt;
    // Overlay rectangles have y running down from the top. With a height of 600, one at y 10 and
    // 20 high lands at 600 - 10 - 20 = 570, measured to its lower edge.
    const float H = float(h);
    const Rect r = top_left_to_screen(c.rect, H);
    const float rotation = -c.rotation;  // the overlay turns clockwise on screen
    const Vec2 pivot = top_left_to_screen(c.pivot, H);
    auto quad = [&](Color colour, TextureHandle tex = {}) {
        UiQuad q;
        q.rect = r;
        q.colour = tint(colour, c.color);
        q.texture = tex;
        q.rotation = rotation;
        q.pivot = pivot;
        out.push_back(q);
    };
    // The label is inset by 3 pixels at the sides and 2 above and below, so a 100 by 20 control
    // leaves 94 by 16. The clamp keeps a tiny control from giving a negative size. No font is set,
    // which selects the renderer's default.
    auto text = [&](HAlign ha, VAlign va) {
        if (c.text.empty()) return;
        UiText t;
        t.text = c.text;
        t.size = kOverlayFontSize;
        t.colour = tint(Color::white(), c.color);
        t.rect = {r.x + 3, r.y + 2, std::max(0.0f, r.width - 6), std::max(0.0f, r.height - 4)};
        t.halign = ha;
        t.valign = va;
        t.wrap = true;
        t.rotation = rotation;
        t.pivot = pivot;
        out.push_back(t);
    };
    // Commands are drawn in order, so the background has to go in before its label.
    switch (c.kind) {
        case OverlayCommand::Kind::Box:
            quad(kBoxColour);
            text(HAlign::Centre, VAlign::Top);
            break;
        case OverlayCommand::Kind::Label:
            text(HAlign::Left, VAlign::Top);
            break;
        case OverlayCommand::Kind::Button:
            quad(c.pressed ? kButtonPressedColour : kButtonColour);
            text(HAlign::Centre, VAlign::Middle);
            break;
        case OverlayCommand::Kind::Window:
            quad(kWindowColour);
            text(HAlign::Centre, VAlign::Top);
            break;
        case OverlayCommand::Kind::Texture:
            // A texture that gives no handle is skipped, since a quad with id 0 would show as a
            // plain white rectangle.
            if (TextureHandle t = texture(c.texture); t.valid()) quad(Color::white(), t);
            break;
    }
}

namespace {

// Alpha that reaches the screen as 255.
constexpr float kOpaqueAlpha = 1.0f - 0.5f / 255.0f;

// Shared edges count as inside. The slack lets inner stick out by that much on each side.
bool contains(const Rect& outer, const Rect& inner, float slack = 0) {
    return outer.x <= inner.x + slack && outer.y <= inner.y + slack &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}

}  // namespace

// Removes hidden commands in place, keeping the order of the rest, and sets ui_covers_screen_, by
// which draw_world decides whether to build the 3D scene at all.
void SceneDrawer::drop_covered(std::vector<UiCommand>& ui, int width, int height) {
    // From the top down: what lies wholly under an opaque quad drawn later does not show. Text,
    // lines and turned quads may reach outside their rectangle, so only a quad over the whole
    // screen hides them.
    const Rect screen{0, 0, float(width), float(height)};
    // Holds the opaque quads met so far, which are drawn after the one being tested. A quad must
    // fit inside one of them: two halves side by side do not hide a quad that spans both, which is
    // merely drawn without need.
    std::vector<Rect> cover;
    std::vector<bool> keep(ui.size(), true);
    bool whole = false;
    // Testing before the decrement lets the unsigned index run down to 0 and stop without
    // wrapping; an empty list does not enter the loop.
    for (size_t i = ui.size(); i-- > 0;) {
        const UiQuad* q = std::get_if<UiQuad>(&ui[i]);
        if (whole ||
            (q && q->rotation == 0 && std::any_of(cover.begin(), cover.end(), [&](const Rect& c) {
                 return contains(c, q->rect);
             }))) {
            keep[i] = false;
            continue;
        }
        // A quad hides others when it is upright, opaque, completely filled and not empty, with no
        // texture or a solid one. The alpha limit is about 0.998: 0.999 is shown as 255 and
        // passes, 0.99 does not.
        if (!q || q->rotation != 0 || q->colour.a < kOpaqueAlpha || q->fill != FillMethod::None ||
            q->rect.width <= 0 || q->rect.height <= 0 ||
            (q->texture.valid() && !opaque_.count(q->texture.id)))
            continue;
        cover.push_back(q->rect);
        // Half a pixel of slack accepts a full-screen panel whose edge falls slightly short
        // through layout rounding, such as 1919.7 of 1920. Once this is true the loop drops
        // everything beneath, text and lines included.
        whole = contains(q->rect, screen, 0.5f);
    }
    ui_covers_screen_ = whole;
    size_t n = 0;
    for (size_t i = 0; i < ui.size(); ++i) {
        if (!keep[i]) continue;
        if (n != i) ui[n] = std::move(ui[i]);  // a move onto itself would empty a text
        ++n;
    }
    ui.resize(n);
}

void SceneDrawer::build_ui(Runtime& rt, std::vector<UiCommand>& out) {
    // Cleared before the early return, so that without a UiSystem a value from an earlier frame
    // cannot keep the world from being drawn.
    ui_covers_screen_ = false;
    UiSystem* ui = rt.module<UiSystem>();
    if (!ui) return;
    // Marks where this call's commands begin. What the caller already had in out is neither
    // dropped nor counted as cover.
    const size_t first = out.size();
    const std::vector<UiDrawItem> items = ui->draw_list(rt);
    // Canvases first, the screen images (the joystick handle) over them.
    for (const UiDrawItem& d : items)
        if (d.kind != UiDrawItem::Kind::ScreenImage) out.push_back(convert(rt, d));
    for (const UiDrawItem& d : items)
        if (d.kind == UiDrawItem::Kind::ScreenImage) out.push_back(convert(rt, d));
    // The overlay goes last and so lies over both canvases and screen images. Its flip uses the
    // same screen height as the covering test below.
    for (const OverlayCommand& c : ui->overlay().commands())
        convert(rt, c, rt.time().screen_height, out);
    // drop_covered works on a whole vector, so the new commands are moved out, the emptied tail is
    // cut off, and the survivors are appended again.
    std::vector<UiCommand> mine(std::make_move_iterator(out.begin() + long(first)),
                                std::make_move_iterator(out.end()));
    out.resize(first);
    drop_covered(mine, rt.time().screen_width, rt.time().screen_height);
    out.insert(out.end(), std::make_move_iterator(mine.begin()),
               std::make_move_iterator(mine.end()));
}

// ---- a new scene, and the frame ---------------------------------------------------------------

void SceneDrawer::prepare(Runtime& rt, int width, int height) {
    // Labels: one atlas per font and whole pixel size, as the renderer bakes them.
    std::set<std::pair<std::string, int>> atlases;
    std::vector<UiCommand> texts;
    auto label = [&](const std::string& file, float size) {
        // Sizes that round to the same pixel count share an entry: 13.6 and 14.2 both ask for 14.
        // The lower limit of 1 covers tiny or zero sizes.
        const int px = std::max(1, int(std::lround(size)));
        if (!atlases.insert({file, px}).second) return;
        UiText t;
        t.text = "Ag";
        t.font = file;
        t.size = float(px);
        texts.push_back(t);
    };
    // The returned handles are dropped; the calls are made to fill the caches that drawing reads
    // later. Disabled components are not skipped, so enabling one later finds its assets uploaded.
    rt.for_each_object([&](Object& o) {
        if (o.removal_pending()) return;
        for (auto& c : o.components()) {
            Component* p = c.get();
            if (auto* m = dynamic_cast<MeshRenderer*>(p)) {
                // As drawing does: a mesh that fails asks for no texture.
                if (mesh(rt, m->mesh, o, "MeshRenderer").valid())
                    texture(rt, m->texture, o, "MeshRenderer");
            } else if (auto* t = dynamic_cast<TerrainRenderer*>(p)) {
                terrain(*t);
            } else if (auto* sr = dynamic_cast<SpriteRenderer*>(p)) {
                texture(rt, sr->texture, o, "SpriteRenderer");
            } else if (auto* e = dynamic_cast<ParticleEmitter*>(p)) {
                texture(rt, e->texture, o, "ParticleEmitter");
            } else if (auto* img = dynamic_cast<Image*>(p)) {
                texture(img->sprite);
            } else if (auto* si = dynamic_cast<ScreenImage*>(p)) {
                texture(si->texture);
            } else if (auto* txt = dynamic_cast<Text*>(p)) {
                const std::string file = font_file(rt, txt->font);
                if (file.empty()) continue;
                // Font sizes are in canvas units, so they are scaled for this frame size: 20 units
                // at 1.5 pixels per unit ask for a 30 pixel atlas.
                label(file, float(txt->fontSize) * ui_frame(o, width, height).units_to_px.y);
            }
        }
    });
    label("", kOverlayFontSize);  // the overlay's, in the renderer's own font
    renderer_.prepare_ui(texts);
    renderer_.warm_up();
}

// Runs both halves of a frame in their required order: draw_world opens the frame and leaves the
// 2D commands in ui_, and draw_ui consumes them. Ending the frame is left to the caller.
void SceneDrawer::draw(Runtime& rt, int width, int height, const std::vector<UiCommand>& extra) {
    draw_world(rt, width, height);
    draw_ui(rt, extra);
}

void SceneDrawer::draw_world(Runtime& rt, int width, int height) {
    const RenderSystem* rs = rt.module<RenderSystem>();
    const uint64_t loads = rs ? rs->scene_loads() : 0;
    // Compared by inequality, so several loads between two frames cause a single preparation, for
    // the scene present now.
    if (prepared_for_ != loads) {
        prepared_for_ = loads;
        prepare(rt, width, height);
    }
    ui_.clear();
    // The UI has to be built before the world, because this sets the flag that says whether the
    // world can be seen.
    build_ui(rt, ui_);
    // Called even when no scene is drawn, since the UI half needs an open frame.
    renderer_.begin_frame(width, height, rt.time().game_time);
    SceneFrame frame;
    if (ui_covers_screen_)
        last_items_ = 0;  // nothing of the world would show
    else if (build_scene(rt, frame))
        renderer_.draw_scene(frame);
}

void SceneDrawer::draw_ui(Runtime& rt, const std::vector<UiCommand>& extra) {
    // Taking the list means that a second call without draw_world draws just its extra commands.
    // These are added after the covering test, so they lie on top and hide nothing from it.
    std::vector<UiCommand> ui = std::move(ui_);
    ui_.clear();
    ui.insert(ui.end(), extra.begin(), extra.end());
    renderer_.draw_ui(ui);
    // Taking the errors empties the renderer's list; report then keeps a message that returns in
    // later frames from being logged again.
    for (const std::string& e : renderer_.take_errors())
        report(rt, e);
}

}  // namespace td
