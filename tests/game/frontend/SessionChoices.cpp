#include "tests/game/frontend/SessionChoices.h"

#include "game/state/Session.h"

namespace td::testing {

void leave_mission_for_menu(bool continuing, int next_level) {
    Session::isLevel_Continue = continuing;
    Session::current_Level_unlocked = next_level;
}

bool menu_continues() {
    return Session::isLevel_Continue;
}

}  // namespace td::testing
