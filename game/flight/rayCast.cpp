#include "game/flight/rayCast.h"

namespace td {

void rayCast::describe(ClassBuilder<rayCast>& c) {
    c.class_value("isWater", &rayCast::isWater);
}

}  // namespace td
