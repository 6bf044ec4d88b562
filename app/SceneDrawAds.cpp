/*
 * Turns the current state of Ads into UI draw commands and closes a card on a press or after a
 * timeout. No state is kept here: the banner's place is worked out again from the live components
 * on each call, so it can move or vanish between frames. Drawing and hit testing share one close
 * rectangle, so both need the same width and height.
 */
#include "app/SceneDrawAds.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/Ads.h"
#include "platform/core/Runtime.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"

namespace td {

namespace {

// Sizes are written for a 720-pixel-high screen: 1080 gives 1.5, and anything below 360 stays at
// 0.5.
float ui_scale(int height) {
    return std::max(0.5f, float(height) / 720.0f);
}

UiText label(const std::string& text, Rect r, float size, Color c, HAlign h = HAlign::Centre,
             VAlign v = VAlign::Middle) {
    UiText t;
    t.text = text;
    t.rect = r;
    t.size = size;
    t.colour = c;
    t.halign = h;
    t.valign = v;
    t.wrap = true;
    return t;
}

UiQuad quad(Rect r, Color c) {
    UiQuad q;
    q.rect = r;
    q.colour = c;
    return q;
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap.
bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// The card's panel: the middle of the screen, clear of the HUD's corners.
Rect card_panel(float W, float H) {
    return {W * 0.15f, H * 0.2f, W * 0.7f, H * 0.6f};
}

}  // namespace

std::vector<Rect> ad_banner_spots(int width, int height) {
    const float W = float(width), H = float(height), s = ui_scale(height);
    std::vector<Rect> spots;
    for (float size : {1.0f, 0.7f, 0.5f}) {
        // The width is capped at the screen's, which keeps x from going negative. At 1280x720 the
        // first spot is 320x50 at x = 480.
        const float w = std::min(W, 320.0f * s * size), h = 50.0f * s * size;
        spots.push_back({(W - w) * 0.5f, 0, w, h});
        spots.push_back({(W - w) * 0.5f, H - h, w, h});
    }
    return spots;
}

Rect ad_close_rect(int width, int height) {
    const float s = ui_scale(height);
    const float size = 56.0f * s;
    const Rect p = card_panel(float(width), float(height));
    // At 1280x720 the panel is 896x432 at (192, 144), which puts a 56-pixel square at (1020, 508),
    // 12 pixels inside the upper right corner.
    return {p.x + p.width - size - 12.0f * s, p.y + p.height - size - 12.0f * s, size, size};
}

std::vector<Rect> ad_banner_obstacles(const Runtime& rt) {
    const float screen = float(rt.time().screen_width) * float(rt.time().screen_height);
    std::vector<Rect> out;
    for (const Component* c : rt.live_components()) {
        if (!c || !c->active() || !c->object().shown()) continue;
        bool counts = dynamic_cast<const Button*>(c) || dynamic_cast<const Slider*>(c) ||
                      dynamic_cast<const PointerEvents*>(c) || dynamic_cast<const ScreenImage*>(c);
        // For a text or an image this overrides the result above: an empty text or a fully
        // transparent one hides nothing the banner could cover.
        if (auto* t = dynamic_cast<const Text*>(c)) counts = !t->text.empty() && t->color.a > 0;
        if (auto* i = dynamic_cast<const Image*>(c)) counts = i->color.a > 0;
        if (!counts) continue;
        const std::optional<Rect> r = UiSystem::rect_of(c->object());
        if (!r || r->width <= 0 || r->height <= 0) continue;
        // A panel or backdrop behind the controls may lie under the banner.
        if (dynamic_cast<const Image*>(c) && r->width * r->height > 0.08f * screen) continue;
        out.push_back(*r);
    }
    return out;
}

std::optional<Rect> ad_banner_place(const Runtime& rt, int width, int height) {
    const std::vector<Rect> taken = ad_banner_obstacles(rt);
    for (const Rect& spot : ad_banner_spots(width, height))
        if (std::none_of(taken.begin(), taken.end(),
                         [&](const Rect& r) { return overlap(spot, r); }))
            return spot;
    return std::nullopt;
}

void ad_commands(const Ads& ads, const Runtime& rt, int width, int height,
                 std::vector<UiCommand>& out) {
    const float s = ui_scale(height);
    const float W = float(width), H = float(height);
    // Empty both when no banner is due and when no spot is free; the card below is drawn either
    // way.
    const std::optional<Rect> banner =
        ads.showing_banner() ? ad_banner_place(rt, width, height) : std::nullopt;
    if (banner) {
        const Rect r = *banner;
        // 1, 0.7 or 0.5, matching the spot's size factor.
        const float k = r.height / (50.0f * s);  // a smaller spot shrinks the text with it
        out.push_back(quad(r, {0.96f, 0.96f, 0.92f, 1}));
        out.push_back(quad({r.x, r.y, r.width, 2 * s}, {0.85f, 0.55f, 0.1f, 1}));
        out.push_back(
            label("Ad  ·  Touchdown house advert", r, 16 * s * k, {0.15f, 0.15f, 0.2f, 1}));
    }
    const AdCard* card = ads.card();
    if (!card) return;
    // Follows the banner's commands in the list, so the backdrop and panel come after it and
    // before the card's texts.
    out.push_back(quad({0, 0, W, H}, {0.06f, 0.08f, 0.12f, 0.97f}));
    const Rect panel = card_panel(W, H);
    out.push_back(quad(panel, {0.16f, 0.32f, 0.55f, 1}));
    const bool rewarded = card->format == AdFormat::RewardedVideo;
    out.push_back(label(rewarded ? "Rewarded video" : "Advertisement",
                        {panel.x, panel.y + panel.height - 56 * s, panel.width, 40 * s}, 18 * s,
                        {0.85f, 0.9f, 1, 1}));
    // At 720 high this box spans y 204 to 496, which ends below the close control at 508.
    out.push_back(
        label(card->headline.empty() ? "Touchdown" : card->headline,
              {panel.x + 24 * s, panel.y + 60 * s, panel.width - 48 * s, panel.height - 140 * s},
              34 * s, Color::white()));
    if (ads.close_available()) {
        const Rect c = ad_close_rect(width, height);
        out.push_back(quad(c, {0.9f, 0.9f, 0.9f, 0.95f}));
        out.push_back(label("X", c, 30 * s, {0.1f, 0.1f, 0.1f, 1}));
    } else {
        // Rounded up, so 2.3 seconds left reads "3 s"; the clamp keeps the count from going
        // negative.
        const double left = std::max(0.0, card->closable_at - ads.now());
        const std::string text =
            (rewarded ? "Reward in " : "Close in ") + std::to_string(int(std::ceil(left))) + " s";
        const Rect c = ad_close_rect(width, height);
        // Shares its right edge with the close control, which takes this place once available.
        out.push_back(label(text, {c.x + c.width - 220 * s, c.y, 220 * s, c.height}, 18 * s,
                            {0.8f, 0.8f, 0.8f, 1}, HAlign::Right));
    }
}

void ad_card_tick(Ads& ads) {
    // With closable_at at 10, the card closes from 15 on. Timeout tells Ads that no press did it.
    if (const AdCard* c = ads.card(); c && ads.now() >= c->closable_at + kAdCardAutoCloseSeconds)
        ads.close(AdClosedBy::Timeout);
}

bool ad_card_press(Ads& ads, Vec2 point, int width, int height) {
    if (!ads.card()) return false;
    // A press on the corner during the countdown closes nothing, yet is still reported as taken,
    // so the caller can keep it from the game.
    if (ads.close_available() && ad_close_rect(width, height).contains(point)) ads.close();
    return true;
}

}  // namespace td
