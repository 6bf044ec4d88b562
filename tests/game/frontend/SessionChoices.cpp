/*
 * Wraps the static fields of Choices in plain functions, so callers can set or read them without
 * its header.
 */
#include "tests/game/frontend/SessionChoices.h"

#include "game/state/Choices.h"

namespace td::testing {

void leave_mission_for_menu(bool continuing, int next_level) {
    Choices::isLevel_Continue = continuing;
    Choices::current_Level_unlocked = next_level;
}

bool menu_continues() {
    return Choices::isLevel_Continue;
}

}  // namespace td::testing
