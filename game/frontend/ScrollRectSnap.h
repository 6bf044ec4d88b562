#pragma once
// A paged carousel on a horizontal scroll view: the view rests on one of `screens` evenly
// spaced snap points, a swipe moves it one page, next and previous step it, a step past either
// end wraps to the other at five times the speed, and the current page's item is enlarged.
// Positions are the view's normalised horizontal positions; page 0 sits at position 1.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace td {

class RectTransform;
class ScrollRect;

class ScrollRectSnap : public Behaviour {
public:
    int screens = 1;
    bool snapInH = true;
    bool enableScaling = true;
    float scrollSpeed = 2;
    std::vector<Ref<RectTransform>> items;
    Ref<Object> next_btn;
    Ref<Object> previous_btn;
    // Levels on one page: a continued mission opens on the page of its level.
    int levelsPerPage = 3;
    // Positions are read from the view's right end: position 1 is then its left end, so page 0
    // lies on the left and the later pages follow to its right, as a reader expects.
    bool fromRightEnd = false;
    int index = 1;
    float index1 = 1;

    static void describe(ClassBuilder<ScrollRectSnap>& c);
    void enabled() override;
    void started() override;
    void frame() override;

    void NextItem();
    void PreviousItem();
    void OnDrag();
    void DragEnd();
    static int FindNearest(float position, const std::vector<float>& list);

    float target() const { return targetH; }
    const std::vector<float>& snap_points() const { return points; }

private:
    void set_up();
    float position() const;
    void set_position(float p);

    float scrollSpeedLst = 1;
    float stepSize = 1;
    std::vector<float> points;
    Ref<ScrollRect> scroll;
    bool LerpH = false;
    float targetH = 0;
    bool LerpV = false;
    float targetV = 0;
    bool screen_fwd = true;
    bool screen_bkw = true;
    float scrol_cash = -1;
    // The mission being continued, seen when the panel is shown: the menu clears the continue
    // flag during its own start, before this start runs.
    int continued_level = 0;
    bool dragging = false;  // between the first OnDrag of a drag and its DragEnd
};

}  // namespace td
