#pragma once
// Small helpers for the optional scene references of the managers: an unset or removed reference
// is skipped, not followed, so a scene without a label or a dialog still runs.
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/ui/Widgets.h"

namespace td {

// Shows or hides the object, if there is one.
inline void show(const Ref<Object>& o, bool on) {
    if (Object* p = o.get()) p->set_active(on);
}

// Whether the object is there and shown in the scene (it and all its parents active, in a running
// scene).
inline bool is_shown(const Ref<Object>& o) {
    Object* p = o.get();
    return p && p->shown();
}

// Writes the label, if there is one.
inline void set_text(const Ref<Text>& t, const std::string& s) {
    if (Text* p = t.get()) p->text = s;
}

}  // namespace td
