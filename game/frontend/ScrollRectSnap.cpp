/*
 * Turns a horizontal scroll view into pages by easing its position towards one target value.
 * Buttons, swipes and a continued mission only choose targetH and raise LerpH; frame then does the
 * moving and works out the current page from where the view actually is. That page decides which
 * item is enlarged and which step buttons show, and the step methods obey the same two flags.
 * set_up must run before the snap points are used, so both enabled and started call it first.
 */
#include "game/frontend/ScrollRectSnap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/audio/PlaySound.h"
#include "game/state/Choices.h"
#include "platform/core/Object.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScrollRect.h"

namespace td {

void ScrollRectSnap::describe(ClassBuilder<ScrollRectSnap>& c) {
    c.field("screens", &ScrollRectSnap::screens).range(2, 100);
    c.field("snapInH", &ScrollRectSnap::snapInH);
    c.field("enableScaling", &ScrollRectSnap::enableScaling);
    c.field("scrollSpeed", &ScrollRectSnap::scrollSpeed).range(0, 100);
    c.field("items", &ScrollRectSnap::items);
    c.field("next_btn", &ScrollRectSnap::next_btn);
    c.field("previous_btn", &ScrollRectSnap::previous_btn);
    c.field("levelsPerPage", &ScrollRectSnap::levelsPerPage).range(1, 100);
    c.field("fromRightEnd", &ScrollRectSnap::fromRightEnd);
    c.state("index", &ScrollRectSnap::index);
    c.state("index1", &ScrollRectSnap::index1);
    c.state("targetH", &ScrollRectSnap::targetH);
    c.state("scrollSpeedLst", &ScrollRectSnap::scrollSpeedLst);
    c.state("LerpH", &ScrollRectSnap::LerpH);
    c.state("scrol_cash", &ScrollRectSnap::scrol_cash);
    c.op("NextItem", &ScrollRectSnap::NextItem);
    c.op("PreviousItem", &ScrollRectSnap::PreviousItem);
    c.op("OnDrag", &ScrollRectSnap::OnDrag);
    c.op("DragEnd", &ScrollRectSnap::DragEnd);
    c.check([](const ScrollRectSnap& s) {
        return s.object().get_component<ScrollRect>() ? ""
                                                      : "screens: needs a ScrollRect beside it";
    });
}

// With fromRightEnd the value is mirrored here and in set_position, so a view at 0.25 reads as
// 0.75 and all other code keeps one convention.
float ScrollRectSnap::position() const {
    if (!scroll) return 0.0f;
    const float p = scroll->horizontal_normalized_position();
    return fromRightEnd ? 1.0f - p : p;
}

void ScrollRectSnap::set_position(float p) {
    if (scroll) scroll->set_horizontal_normalized_position(fromRightEnd ? 1.0f - p : p);
}

void ScrollRectSnap::set_up() {
    scroll = object().get_component<ScrollRect>();
    // Coasting after a release would pull against the glide to the snap point.
    if (scroll) scroll->inertia = false;
    // At least two pages, or the step would divide by zero. Three screens give a step of 0.5 and
    // the points 0, 0.5 and 1.
    const int n = std::max(screens, 2);
    stepSize = 1.0f / float(n - 1);
    points.assign(size_t(n), 0.0f);
    for (int i = 0; i < n; ++i)
        points[size_t(i)] = float(i) * stepSize;
    // Both calls can change targetH and start a glide, so they come after the scroll view and the
    // points are ready.
    if (enableScaling) {
        DragEnd();
        PreviousItem();
    }
}

void ScrollRectSnap::enabled() {
    if (Choices::isLevel_Continue) continued_level = Choices::current_Level_unlocked;
    set_up();
    // -1 means started has not saved a target yet. Later showings return to the saved one,
    // replacing whatever set_up chose.
    if (scrol_cash != -1) {
        targetH = scrol_cash;
        set_position(scrol_cash);
    }
}

void ScrollRectSnap::started() {
    set_up();
    // A continued mission opens on its own page. Stepping once from page 0 would wrap to the
    // last page (position 1 to 0), not the second one.
    const int level = Choices::isLevel_Continue ? Choices::current_Level_unlocked : continued_level;
    continued_level = 0;
    if (level > levelsPerPage) {
        // Level 5 with three levels a page gives (5 - 1) / 3 = page 1, which with three screens
        // lies at 1 - 1 * 0.5 = 0.5. Levels beyond the last page stay on the last page.
        const int page = std::min((level - 1) / levelsPerPage, int(points.size()) - 1);
        targetH = 1.0f - float(page) * stepSize;
        LerpH = true;
        if (PlaySound::instance) PlaySound::instance->PlayButtonSound();
    }
    scrol_cash = targetH;
}

// On a tie the earlier point wins: 0.25 among 0, 0.5 and 1 gives 0. An empty list also gives 0, so
// callers check for that before indexing.
int ScrollRectSnap::FindNearest(float position, const std::vector<float>& list) {
    float best = std::numeric_limits<float>::infinity();
    int found = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (float d = std::fabs(list[i] - position); d < best) {
            best = d;
            found = int(i);
        }
    return found;
}

void ScrollRectSnap::frame() {
    if (!scroll) return;
    const float elasticity = scroll->elasticity;
    if (LerpH) {
        // Covers a fraction of the remaining way each frame, without the frame time: with a factor
        // of 0.2, a move from 0 to 0.5 first reaches 0.1.
        const float p =
            clamp01(lerp(position(), targetH, scrollSpeed * scrollSpeedLst * elasticity));
        set_position(p);
        if (approx_equal(position(), targetH)) {
            LerpH = false;
            // The faster wrap speed lasts for one glide only.
            scrollSpeedLst = 1;
        }
    }
    if (LerpV) {
        const float v = clamp01(
            lerp(scroll->vertical_normalized_position(), targetV, scrollSpeed * elasticity));
        scroll->set_vertical_normalized_position(v);
        if (approx_equal(scroll->vertical_normalized_position(), targetV)) LerpV = false;
    }
    if (enableScaling)
        for (size_t i = 0; i < items.size(); ++i)
            if (Object* item = items[i] ? &items[i]->object() : nullptr) {
                // index still holds the previous frame's page here, as it is recomputed below.
                const float to = int(i) == index ? 1.2f : 0.5f;
                const Vec3 s = item->local_scale();
                item->set_local_scale(
                    {lerp(s.x, to, 0.3f), lerp(s.y, to, 0.3f), lerp(s.z, to, 0.3f)});
            }
    if (!points.empty()) {
        const float p = points[size_t(FindNearest(position(), points))];
        // A hair below the whole page: 1/3 steps do not divide exactly.
        index = int(std::ceil((1.0f - p) / stepSize - 1e-4f));
    }
    const bool last = index == int(points.size()) - 1;
    if (previous_btn) previous_btn->set_active(!last);
    screen_bkw = !last;
    // Next raises the position and so lowers the page number, which is why it is hidden on page 0.
    if (next_btn) next_btn->set_active(index > 0);
    screen_fwd = index > 0;
}

void ScrollRectSnap::NextItem() {
    // The flag follows the page nearest the view, not targetH. A second press while the view still
    // glides towards position 1 can therefore pass and wrap to 0.
    if (!screen_fwd) return;
    scrollSpeedLst = 1;
    targetH += stepSize;
    // Steps of 1/3 do not add up exactly: the last page's point is 1, not a hair above.
    if (targetH > 1 + 1e-4f) {
        targetH = 0;
        scrollSpeedLst = 5;
    }
    targetH = std::min(targetH, 1.0f);
    LerpH = true;
    if (PlaySound::instance) PlaySound::instance->PlayButtonSound();
}

void ScrollRectSnap::PreviousItem() {
    if (!screen_bkw) return;
    scrollSpeedLst = 1;
    // Steps towards position 0, the last page; from 0 the target falls below the tolerance and
    // wraps to 1.
    targetH -= stepSize;
    if (targetH < -1e-4f) {
        targetH = 1;
        scrollSpeedLst = 5;
    }
    targetH = std::max(targetH, 0.0f);
    LerpH = true;
    if (PlaySound::instance) PlaySound::instance->PlayButtonSound();
}

// The scroll view reports every movement of a drag; the swipe is measured from its first one.
void ScrollRectSnap::OnDrag() {
    // Stops a running glide, which would otherwise move the view against the drag.
    LerpH = false;
    LerpV = true;
    if (!dragging) index1 = position();
    dragging = true;
}

void ScrollRectSnap::DragEnd() {
    dragging = false;
    if (!scroll || !snapInH) return;
    // Moves of up to 0.02 count as no swipe and settle on the nearest point. From 0.5 to 0.6 is a
    // swipe, and NextItem steps from the old targetH, not from 0.6.
    const float d = position() - index1;
    if (d > 0.02f) {
        NextItem();
    } else if (d < -0.02f) {
        PreviousItem();
    } else {
        targetH = points.empty() ? 0.0f : points[size_t(FindNearest(position(), points))];
        LerpH = true;
    }
}

}  // namespace td
