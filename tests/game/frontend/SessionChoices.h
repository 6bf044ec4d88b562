#pragma once
// The player's choices as a mission leaves them when it goes back to the menu.
namespace td::testing {

// The menu opens on the level panel and continues at `next_level` (or not).
void leave_mission_for_menu(bool continuing, int next_level);
bool menu_continues();

}  // namespace td::testing
