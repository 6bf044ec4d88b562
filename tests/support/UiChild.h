#pragma once
// Building UI in code the way a scene file would lay it out.
#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "platform/math/Rect.h"
#include "platform/ui/Canvas.h"

namespace td::testing {

// A new child of `parent` placed by its pixel rectangle inside the parent's (anchored and
// pivoted at the lower left).
inline Object& ui_child(Object& parent, const std::string& name, Rect r) {
    Object& o = parent.add_child(std::make_unique<Object>(name));
    auto& rt = o.add_component<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
    rt.anchoredPosition = {r.x, r.y};
    rt.sizeDelta = {r.width, r.height};
    return o;
}

}  // namespace td::testing
