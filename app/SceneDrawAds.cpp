#include "app/SceneDrawAds.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/Ads.h"

namespace td {

namespace {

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

}  // namespace

Rect ad_banner_rect(int width, int height) {
    const float s = ui_scale(height);
    const float w = std::min(float(width), 320.0f * s), h = 50.0f * s;
    return {(float(width) - w) * 0.5f, float(height) - h, w, h};
}

Rect ad_close_rect(int width, int height) {
    const float s = ui_scale(height);
    const float size = 56.0f * s;
    return {float(width) - size - 16.0f * s, float(height) - size - 16.0f * s, size, size};
}

void ad_commands(const Ads& ads, int width, int height, std::vector<UiCommand>& out) {
    const float s = ui_scale(height);
    const float W = float(width), H = float(height);
    if (ads.showing_banner()) {
        const Rect r = ad_banner_rect(width, height);
        out.push_back(quad(r, {0.96f, 0.96f, 0.92f, 1}));
        out.push_back(quad({r.x, r.y, r.width, 2 * s}, {0.85f, 0.55f, 0.1f, 1}));
        out.push_back(label("Ad  ·  Touchdown house advert", r, 16 * s, {0.15f, 0.15f, 0.2f, 1}));
    }
    const AdCard* card = ads.card();
    if (!card) return;
    out.push_back(quad({0, 0, W, H}, {0.06f, 0.08f, 0.12f, 0.97f}));
    const Rect panel{W * 0.15f, H * 0.2f, W * 0.7f, H * 0.6f};
    out.push_back(quad(panel, {0.16f, 0.32f, 0.55f, 1}));
    const bool rewarded = card->format == AdFormat::RewardedVideo;
    out.push_back(label(rewarded ? "Rewarded video" : "Advertisement",
                        {panel.x, panel.y + panel.height - 56 * s, panel.width, 40 * s}, 18 * s,
                        {0.85f, 0.9f, 1, 1}));
    out.push_back(
        label(card->headline.empty() ? "Touchdown" : card->headline,
              {panel.x + 24 * s, panel.y + 60 * s, panel.width - 48 * s, panel.height - 140 * s},
              34 * s, Color::white()));
    if (ads.close_available()) {
        const Rect c = ad_close_rect(width, height);
        out.push_back(quad(c, {0.9f, 0.9f, 0.9f, 0.95f}));
        out.push_back(label("X", c, 30 * s, {0.1f, 0.1f, 0.1f, 1}));
    } else {
        const double left = std::max(0.0, card->closable_at - ads.now());
        const std::string text =
            (rewarded ? "Reward in " : "Close in ") + std::to_string(int(std::ceil(left))) + " s";
        out.push_back(label(text, {W - 220 * s, H - 60 * s, 200 * s, 40 * s}, 18 * s,
                            {0.8f, 0.8f, 0.8f, 1}, HAlign::Right));
    }
}

void ad_card_tick(Ads& ads) {
    if (const AdCard* c = ads.card(); c && ads.now() >= c->closable_at + kAdCardAutoCloseSeconds)
        ads.close(AdClosedBy::Timeout);
}

bool ad_card_press(Ads& ads, Vec2 point, int width, int height) {
    if (!ads.card()) return false;
    if (ads.close_available() && ad_close_rect(width, height).contains(point)) ads.close();
    return true;
}

}  // namespace td
