// The store's tests set the session's choices with the front end's helpers.
#include "tests/game/frontend/SessionChoices.cpp"
