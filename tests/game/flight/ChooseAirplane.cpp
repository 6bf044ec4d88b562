#include "tests/game/mission/ChooseAirplane.h"

#include "game/state/Choices.h"
#include "game/store/Store_Manager.h"

namespace td::testing {

void choose_airplane(int index) {
    Choices::plane_number = index;
    // The store's own name for it, for readers that still go through the store.
    Store_Manager::plane_number = index;
}

}  // namespace td::testing
