/*
 * Connects touches to widgets and gathers what is to be drawn. route runs once per input phase and
 * keeps one Pointer per finger in pointers_: begin picks the targets from the object under the
 * press, move feeds sliders and scroll views, and end finishes drags and clicks. The targets stay
 * the same for the whole touch, wherever the finger goes. hit and draw_list walk the same canvases
 * in the same order, so the item listed last at a point is also the one that is touched.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <functional>

#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/ui/ScrollRect.h"

namespace td {

namespace {

// Passes over disabled components and goes on looking, so a disabled Button does not hide an
// enabled one behind it on the same object.
template <class T>
T* active_component(const Object& o) {
    for (auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->is_enabled()) return t;
    return nullptr;
}

// An Image counts through raycastTarget even with no handler on its object, which is how a plain
// panel keeps touches from what lies under it. A Text by itself lets them through.
bool takes_pointer(const Object& o) {
    for (auto& c : o.components()) {
        if (!c->is_enabled()) continue;
        Component* p = c.get();
        if (dynamic_cast<Button*>(p) || dynamic_cast<Slider*>(p) || dynamic_cast<ScrollRect*>(p) ||
            dynamic_cast<PointerEvents*>(p))
            return true;
        if (auto* img = dynamic_cast<Image*>(p); img && img->raycastTarget) return true;
    }
    return false;
}

// A canvas inside another is reached through its parent's tree. Listing it too would visit its
// objects twice.
bool is_root_canvas(const Object& o) {
    return o.get_component<Canvas>() && (!o.parent() || !canvas_of(*o.parent()));
}

}  // namespace

// The RectTransform wins if an object has both. ScriptPlayer relies on the empty result to report
// objects that cannot be touched.
std::optional<Rect> UiSystem::rect_of(const Object& o) {
    if (auto* rt = o.get_component<RectTransform>()) return rt->screen_rect();
    if (auto* si = o.get_component<ScreenImage>()) return si->pixelInset;
    return std::nullopt;
}

std::vector<Object*> UiSystem::canvases(const Runtime& rt) const {
    std::vector<Object*> out;
    rt.for_each_object([&](Object& o) {
        if (is_root_canvas(o) && o.shown() && !o.removal_pending()) out.push_back(&o);
    });
    // Stable, so canvases with equal sortOrder keep the order of the object walk and do not swap
    // between frames.
    std::stable_sort(out.begin(), out.end(), [](Object* a, Object* b) {
        return a->get_component<Canvas>()->sortOrder < b->get_component<Canvas>()->sortOrder;
    });
    return out;
}

// Parents come before children and low canvases before high ones, and each match replaces the
// last, so the topmost remains. If canvases with sortOrder 0 and 5 both have a match at p, the one
// from 5 is returned.
Object* UiSystem::hit(const Runtime& rt, Vec2 p) const {
    const int w = rt.time().screen_width, h = rt.time().screen_height;
    Object* best = nullptr;
    std::function<void(Object&)> visit = [&](Object& o) {
        // Skips the whole subtree. A rectangle that misses p does not: children may lie outside
        // their parent and are still tested.
        if (!o.active_self() || o.removal_pending()) return;
        if (takes_pointer(o) && ui_frame(o, w, h).rect_px().contains(p)) best = &o;
        for (size_t i = 0; i < o.child_count(); ++i)
            visit(*o.child(i));
    };
    for (Object* c : canvases(rt))
        visit(*c);
    return best;
}

// ---- routing -------------------------------------------------------------------------------

const Input* UiSystem::input_of(const Runtime& rt) {
    // Modules are added, never taken away: once found, it stays.
    if (input_runtime_ != &rt || !input_) {
        input_runtime_ = &rt;
        input_ = rt.module<Input>();
    }
    return input_;
}

void UiSystem::input_phase(Runtime& rt) {
    if (const Input* in = input_of(rt)) route(rt, *in);
}

void UiSystem::route(Runtime& rt, const Input& input) {
    // Fingers that vanished without an end (a new scene, a reset backend) are forgotten.
    for (auto it = pointers_.begin(); it != pointers_.end();)
        it = input.touch(it->first) ? std::next(it) : pointers_.erase(it);
    for (const Touch& t : input.touches()) {
        if (t.phase == TouchPhase::Began) {
            begin(rt, input, t);
            continue;
        }
        auto it = pointers_.find(t.finger_id);
        // A finger whose press was not routed here has no targets, so the rest of its touch is
        // ignored.
        if (it == pointers_.end()) continue;
        if (t.phase == TouchPhase::Moved) move(rt, it->second, t);
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) {
            // Taken out of the map first and finished from a copy, as the reference would not
            // outlive the erase. The finger is already forgotten when the handlers run.
            Pointer p = it->second;
            pointers_.erase(it);
            end(rt, p, t);
        }
    }
}

// Children count as the button, so a touch on an image inside it still clicks.
bool UiSystem::over_button(const Runtime& rt, const Button& b, Vec2 p) const {
    // Over the button itself, not over something covering it.
    Object* under = hit(rt, p);
    return under && (under == &b.object() || under->is_descendant_of(b.object()));
}

void UiSystem::begin(Runtime& rt, const Input& input, const Touch& t) {
    Pointer p;
    p.start = t.position;
    Object* o = hit(rt, t.position);
    p.hit = o;
    // The press goes to the nearest object that handles presses; drags to the nearest that
    // handles drags.
    for (Object* x = o; x; x = x->parent()) {
        // Whatever the nearest such object has is taken together: with a Button and PointerEvents
        // on one object both react, but an ancestor's are not looked at.
        Button* b = active_component<Button>(*x);
        Slider* s = active_component<Slider>(*x);
        PointerEvents* e = active_component<PointerEvents>(*x);
        if (b || s || e) {
            p.button = b;
            p.slider = s;
            p.events = e;
            break;
        }
    }
    // Searched apart from the press target, so a press on a button in a scroll view gets both and
    // may still become a click or a drag.
    for (Object* x = o; x; x = x->parent()) {
        if (active_component<Slider>(*x)) break;  // the slider takes its own drags
        if (ScrollRect* sr = active_component<ScrollRect>(*x)) {
            p.scroll = sr;
            break;
        }
    }
    // When this finger's release is already queued, its place is judged now, against the layout
    // the press was made on; end then uses this answer.
    if (Button* b = p.button.get())
        if (auto at = input.queued_release(t.finger_id)) p.released_over = over_button(rt, *b, *at);
    // Stored before any handler runs, replacing what an earlier touch with this id left behind.
    pointers_[t.finger_id] = p;
    Pointer& kept = pointers_[t.finger_id];
    if (PointerEvents* e = kept.events.get())
        call_bindings(rt, e->onPointerDown, e->object().path() + ": PointerEvents.onPointerDown");
    // Tested after onPointerDown, so a handler that switches the slider off also stops this
    // change. The value jumps to the pressed point without waiting for a movement.
    if (Slider* s = kept.slider.get(); s && s->interactable && s->active())
        s->set_value(s->value_at(t.position));
}

void UiSystem::move(Runtime& rt, Pointer& p, const Touch& t) {
    (void)rt;
    if (Slider* s = p.slider.get(); s && s->interactable && s->active())
        s->set_value(s->value_at(t.position));
    ScrollRect* sr = p.scroll.get();
    if (!sr || !sr->active()) return;
    if (!p.dragging) {
        // Small movements below the threshold leave the press a click. Once a drag has begun this
        // is not tested again, so coming back to the start does not end it.
        if ((t.position - p.start).length() < kDragThreshold) return;
        p.dragging = true;
        p.click_ok = false;       // a drag is not a click
        sr->begin_drag(p.start);  // from the press, so the content stays under the finger
    }
    sr->drag(t.position);
}

// Order matters: pointer up, then the end of the drag, then the click. A cancelled touch gets the
// first two but does not click.
void UiSystem::end(Runtime& rt, Pointer& p, const Touch& t) {
    if (PointerEvents* e = p.events.get())
        call_bindings(rt, e->onPointerUp, e->object().path() + ": PointerEvents.onPointerUp");
    if (p.dragging)
        if (ScrollRect* sr = p.scroll.get()) sr->end_drag();
    // The button's state is read after those handlers, so one that disables the button also
    // prevents the click.
    Button* b = p.button.get();
    if (!b || !p.click_ok || t.phase != TouchPhase::Ended || !b->active() || !b->interactable)
        return;
    if (p.released_over ? *p.released_over : over_button(rt, *b, t.position)) b->click();
}

// ---- drawing -------------------------------------------------------------------------------

void UiSystem::draw_phase(Runtime& rt) {
    run_overlay(rt);
}

void UiSystem::run_overlay(Runtime& rt) {
    overlay_.begin(rt.time().screen_width, rt.time().screen_height, input_of(rt));
    const auto& drawers = rt.overlay_components();
    // The size is read anew on each round and null entries are skipped, so the list may grow or
    // lose a component while one is drawing.
    for (size_t i = 0; i < drawers.size(); ++i) {
        Component* c = drawers[i];
        if (!c || !c->active()) continue;
        // Each component starts with no rotation and white, whatever the one before it left set.
        overlay_.reset_rotation();
        overlay_.color = Color::white();
        rt.guarded(*c, "overlay", [&] { c->overlay(overlay_); });
    }
    overlay_.reset_rotation();
}

// Screen images come first in the list, then each canvas in sort order, parents before children.
// source points at the live component, so the list must not be used after its component is gone.
std::vector<UiDrawItem> UiSystem::draw_list(const Runtime& rt) const {
    const int w = rt.time().screen_width, h = rt.time().screen_height;
    std::vector<UiDrawItem> out;
    rt.for_each_object([&](Object& o) {
        if (!o.shown() || o.removal_pending()) return;
        for (auto& c : o.components()) {
            auto* si = dynamic_cast<ScreenImage*>(c.get());
            if (!si || !si->is_enabled()) continue;
            UiDrawItem d;
            d.kind = UiDrawItem::Kind::ScreenImage;
            d.source = si;
            d.rect = si->pixelInset;
            d.color = si->color;
            d.texture = si->texture;
            out.push_back(std::move(d));
        }
    });
    // Keep this walk in step with the one in hit; if the orders differ, touches go to something
    // other than what is listed on top.
    std::function<void(Object&)> visit = [&](Object& o) {
        if (!o.active_self() || o.removal_pending()) return;
        const UiFrame f = ui_frame(o, w, h);
        // An item placed in this object's frame.
        auto placed = [&f](UiDrawItem::Kind kind, const Component* source, Color color) {
            UiDrawItem d;
            d.kind = kind;
            d.source = source;
            d.rect = f.rect_px();
            d.color = color;
            d.rotation = f.rotation;
            d.pivot = f.pivot_px;
            return d;
        };
        for (auto& c : o.components()) {
            if (!c->is_enabled()) continue;
            if (auto* img = dynamic_cast<Image*>(c.get())) {
                UiDrawItem d = placed(UiDrawItem::Kind::Image, img, img->color);
                d.texture = img->sprite;
                d.fill_method = img->fill_method();
                d.fill_amount = img->fill_amount();
                d.fill_origin = img->fillOrigin;
                d.fill_clockwise = img->fillClockwise;
                out.push_back(std::move(d));
            } else if (auto* txt = dynamic_cast<Text*>(c.get())) {
                UiDrawItem d = placed(UiDrawItem::Kind::Text, txt, txt->color);
                d.text = txt->text;
                d.font = txt->font;
                // Font sizes are in canvas units: 20 with a vertical scale of 1.5 gives 30 pixels.
                d.font_size = float(txt->fontSize) * f.units_to_px.y;
                d.halign = column_of(txt->alignment);
                d.valign = row_of(txt->alignment);
                out.push_back(std::move(d));
            }
        }
        for (size_t i = 0; i < o.child_count(); ++i)
            visit(*o.child(i));
    };
    for (Object* c : canvases(rt))
        visit(*c);
    return out;
}

// May be called again: an Input or UiSystem already in the runtime is kept, and only the texture
// loader is set anew.
UiSystem& install_ui(Runtime& rt) {
    if (!rt.module<Input>()) rt.add_module(std::make_unique<Input>());
    add_texture_loader(rt.assets());
    if (UiSystem* ui = rt.module<UiSystem>()) return *ui;
    return rt.add_module(std::make_unique<UiSystem>());
}

}  // namespace td
