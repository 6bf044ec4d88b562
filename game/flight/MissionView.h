#pragma once
// What the mission shows the airplane: whether play has started, and the low-fuel offer panel
// (the speed streaks stay off while it is up). The mission manager sits above the flight folder,
// so it fills this view when it is created and whenever play starts or stops (it writes
// downwards), and the airplane only reads it. A view whose manager is gone (another scene, or
// none in this one) shows no play: without a mission nothing lets the airplane fly.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace td {

struct MissionView {
    Ref<Component> mission;  // the manager that fills the view; it counts while that lives
    bool isPlaying = false;  // play has started (life check passed, intro begun)
    Ref<Object> alert_fuel;  // the low-fuel offer panel, or none

    bool playing() const { return mission && isPlaying; }
    bool fuel_offer_shown() const {
        const Object* o = mission ? alert_fuel.get() : nullptr;
        return o && o->active_self();
    }

    static MissionView current;  // the loaded mission's view
};

inline MissionView MissionView::current;

}  // namespace td
