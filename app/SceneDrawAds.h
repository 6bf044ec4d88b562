#pragma once
// The house adverts on screen: the banner strip at the top edge and the full-screen card of an
// interstitial or rewarded video, with its close control once it may be closed. The card
// covers the game, so while it shows the program gives it the touches instead of the game.
#include <vector>

#include "platform/math/Rect.h"
#include "platform/render/RenderTypes.h"

namespace td {

class Ads;

// Rectangles in pixels from the lower-left corner of a screen of that size.
Rect ad_banner_rect(int width, int height);
Rect ad_close_rect(int width, int height);

// What to draw for the adverts on screen now (nothing when none shows).
void ad_commands(const Ads& ads, int width, int height, std::vector<UiCommand>& out);

// A card the player leaves alone closes by itself this long after its close control appears.
inline constexpr double kAdCardAutoCloseSeconds = 5;
// Once a frame in the window: closes a card that has waited that long.
void ad_card_tick(Ads& ads);

// A press at `point` while a card shows: closes it when it hits the close control. True when
// the card took the press (any press while a card shows).
bool ad_card_press(Ads& ads, Vec2 point, int width, int height);

}  // namespace td
