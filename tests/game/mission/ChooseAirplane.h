#pragma once
// The store's choice of airplane, as the store leaves it for the mission. Declared apart from
// game/state/Choices.h so that tests of the whole program (whose app has a Session of its own)
// can make the choice too.
namespace td::testing {

void choose_airplane(int index);

}  // namespace td::testing
