#include "game/store/Store_Manager.h"

namespace td {

void Store_Manager::describe(ClassBuilder<Store_Manager>& c) {
    c.class_value("plane_number", &Store_Manager::plane_number);
}

}  // namespace td
