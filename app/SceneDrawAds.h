#pragma once
// The house adverts on screen: the banner strip and the full-screen card of an interstitial or
// rewarded video, with its close control once it may be closed. The card covers the game, so
// while it shows the program gives it the touches instead of the game.
//
// Nothing of the advert lies over the game's own: the banner stands in the first of its spots
// (bottom centre, top centre; the standard size, then smaller) that covers no control, text or
// small image on screen, and waits unseen while none is free; the card's close control sits on
// the card, away from the corners where the HUD keeps its buttons.
#include <optional>
#include <vector>

#include "platform/math/Rect.h"
#include "platform/render/RenderTypes.h"

namespace td {

class Ads;
class Runtime;

// Rectangles in pixels from the lower-left corner of a screen of that size.
// The banner's spots, in the order tried.
std::vector<Rect> ad_banner_spots(int width, int height);
Rect ad_close_rect(int width, int height);

// What the banner must leave uncovered on screen now: every shown control (button, slider,
// pointer target, screen image), every text that says something, and every image smaller
// than a panel (gauges, icons).
std::vector<Rect> ad_banner_obstacles(const Runtime& rt);
// Where the banner stands now, or nothing when no spot is free.
std::optional<Rect> ad_banner_place(const Runtime& rt, int width, int height);

// What to draw for the adverts on screen now (nothing when none shows).
void ad_commands(const Ads& ads, const Runtime& rt, int width, int height,
                 std::vector<UiCommand>& out);

// A card the player leaves alone closes by itself this long after its close control appears.
inline constexpr double kAdCardAutoCloseSeconds = 5;
// Once a frame in the window: closes a card that has waited that long.
void ad_card_tick(Ads& ads);

// A press at `point` while a card shows: closes it when it hits the close control. True when
// the card took the press (any press while a card shows).
bool ad_card_press(Ads& ads, Vec2 point, int width, int height);

}  // namespace td
