#pragma once
// A scroll view: a finger drags its content inside its own rectangle (the viewport). Past the
// content's edges the drag is rubber-banded and, once released, the content springs back with
// critically damped smoothing whose smooth time is the elasticity. With inertia the content
// keeps moving after a release and slows by decelerationRate per second; without it, it stops.
// Normalised positions: 0 shows the left (bottom) end of the content, 1 the right (top) end.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/math/Rect.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Canvas.h"

namespace td {

// How the content may move past its bounds.
enum class MovementType { Elastic, Clamped, Unrestricted };
template <>
struct EnumNames<MovementType> {
    static constexpr std::pair<MovementType, std::string_view> table[] = {
        {MovementType::Elastic, "Elastic"},
        {MovementType::Clamped, "Clamped"},
        {MovementType::Unrestricted, "Unrestricted"},
    };
};

class ScrollRect : public Component {
public:
    Ref<RectTransform> content;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    std::vector<Binding> onDrag;     // on every movement of a drag
    std::vector<Binding> onEndDrag;  // when the dragging finger lifts

    float horizontal_normalized_position() const;
    void set_horizontal_normalized_position(float v);
    float vertical_normalized_position() const;
    void set_vertical_normalized_position(float v);

    Vec2 velocity() const { return velocity_; }  // units per second
    bool dragging() const { return dragging_; }

    // Driven by UiSystem: a drag's start, each movement and its end, at screen points.
    void begin_drag(Vec2 screen_point);
    void drag(Vec2 screen_point);
    void end_drag();

    // Elastic return and inertia, on unscaled time.
    void late_frame() override;
    void disabled() override;
    // One step of the above by dt seconds (late_frame uses the frame's unscaled time).
    void settle(float dt);

    static void describe(ClassBuilder<ScrollRect>& c);

private:
    struct Bounds {
        Rect view, content;      // pixels
        Vec2 px_per_unit{1, 1};  // of the content's anchored position
    };
    bool bounds(Bounds& b) const;
    Vec2 offset_for(const Bounds& b, Vec2 delta_px) const;  // pixels to bring content in
    void set_content_position(Vec2 p);
    void set_normalized(int axis, float v);
    float normalized(int axis) const;

    Vec2 velocity_;
    Vec2 prev_position_;
    bool have_prev_ = false;
    bool dragging_ = false;
    Vec2 drag_start_point_;
    Vec2 drag_start_content_;
};

}  // namespace td
