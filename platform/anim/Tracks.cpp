// How a sampled track value reaches its target: the transform, the shown flag, or a UI widget.
#include "platform/anim/Animation.h"
#include "platform/core/Object.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widgets.h"

namespace td {

namespace {
// Writes only changes, so a resting clip does not touch transforms (physics would teleport).
void set_position(Object& o, Vec3 p) {
    if (!(o.local_position() == p)) o.set_local_position(p);
}
void set_scale(Object& o, Vec3 s) {
    if (!(o.local_scale() == s)) o.set_local_scale(s);
}
}  // namespace

void apply_track_value(Object& o, const AnimationTrack& t, const float v[4]) {
    switch (t.property) {
        case AnimProperty::Position:
            set_position(o, {v[0], v[1], v[2]});
            break;
        case AnimProperty::Rotation: {
            Quat q = Quat::from_euler(Vec3{v[0], v[1], v[2]});
            Quat cur = o.local_rotation();
            if (cur.x != q.x || cur.y != q.y || cur.z != q.z || cur.w != q.w)
                o.set_local_rotation(q);
            break;
        }
        case AnimProperty::Scale:
            set_scale(o, {v[0], v[1], v[2]});
            break;
        case AnimProperty::UiScale:
            // Two numbers scale the plane of the UI and leave depth alone.
            set_scale(o, {v[0], v[1], t.width >= 3 ? v[2] : o.local_scale().z});
            break;
        case AnimProperty::Shown: {
            bool on = v[0] >= 0.5f;
            if (o.active_self() != on) o.set_active(on);
            break;
        }
        case AnimProperty::Color: {
            // Three numbers leave the widget's own alpha alone.
            auto mix = [&](Color cur) {
                return Color{v[0], v[1], v[2], t.width >= 4 ? v[3] : cur.a};
            };
            if (auto* img = o.get_component<Image>()) img->color = mix(img->color);
            if (auto* text = o.get_component<Text>()) text->color = mix(text->color);
            break;
        }
        case AnimProperty::Fill:
            if (auto* img = o.get_component<Image>()) img->set_fill_amount(v[0]);
            break;
        case AnimProperty::AnchoredPosition:
            if (auto* rt = o.get_component<RectTransform>()) rt->anchoredPosition = {v[0], v[1]};
            break;
    }
}

}  // namespace td
