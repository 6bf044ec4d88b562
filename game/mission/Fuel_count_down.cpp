/*
 * Counts down in game time, writes the rounded value to the digit, and hides the panel and rearms
 * itself at the end.
 */
#include "game/mission/Fuel_count_down.h"

#include <cmath>
#include <string>

#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"

namespace td {

void Fuel_count_down::describe(ClassBuilder<Fuel_count_down>& c) {
    c.field("fuel_counter_bg", &Fuel_count_down::fuel_counter_bg).required();
    c.field("count_down_text", &Fuel_count_down::count_down_text).required();
    c.state("count_down_time", &Fuel_count_down::count_down_time);
}

void Fuel_count_down::started() {
    count_down_time = 3;
}

void Fuel_count_down::frame() {
    count_down_time -= dt();
    // Halves go to the even neighbour, as the game rounds its readouts.
    if (Text* t = count_down_text.get())
        t->text = std::to_string(long(std::nearbyint(count_down_time)));
    // From 3 this takes about two seconds: the digit reads 3, then 2 from 2.5, then 1 just below
    // 1.5. The reset lets the next showing begin at 3 again.
    if (count_down_time < 1) {
        if (Object* bg = fuel_counter_bg.get()) bg->set_active(false);
        count_down_time = 3;
    }
}

}  // namespace td
