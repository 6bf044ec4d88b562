/*
 * Writes the chosen plane's height above sea level to a text label each frame, leaving the last
 * reading in place while there is no mission manager, plane or label.
 */
#include "game/mission/Altimeter.h"

#include <algorithm>
#include <cmath>

#include "game/mission/Game_Manager.h"
#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"

namespace td {

void Altimeter::describe(ClassBuilder<Altimeter>& c) {
    c.field("readout", &Altimeter::readout).required();
    c.field("sea_level", &Altimeter::sea_level);
    c.state("altitude", &Altimeter::altitude);
}

void Altimeter::late_frame() {
    const Game_Manager* gm = Game_Manager::instance.get();
    const Object* plane = gm ? gm->chosen_player() : nullptr;
    Text* t = readout.get();
    if (!plane || !t) return;
    // Heights below sea_level read 0. A plane at 152.6 with sea_level 20 gives 132.6, shown as
    // 133.
    altitude = int(std::lround(std::max(0.0f, plane->position().y - sea_level)));
    t->text = "ALT " + std::to_string(altitude) + " m";
}

}  // namespace td
