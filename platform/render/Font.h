// A TrueType font with glyph atlases baked per whole pixel size on first use, and the text
// layout the renderer draws from. Knows nothing about OpenGL: the renderer uploads atlases.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/RenderTypes.h"

namespace td {

// One baked size of a font: a single-channel coverage image, rows top down.
struct GlyphAtlas {
    int pixel_size = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
    float ascent = 0;    // above the baseline, pixels
    float descent = 0;   // below the baseline, pixels (negative)
    float line_gap = 0;  // pixels
    struct Glyph {
        uint16_t x0, y0, x1, y1;                  // in the atlas
        float xoff, yoff, xoff2, yoff2, advance;  // from the pen, y down
    };
    std::map<uint32_t, Glyph> glyphs;  // by codepoint

    float line_height() const { return ascent - descent + line_gap; }
};

// A glyph placed on screen: pixels from the lower left (y1 is the top) and atlas texture
// coordinates (t0 goes with the top edge).
struct PlacedGlyph {
    float x0, y0, x1, y1;
    float s0, t0, s1, t1;
};

class Font {
public:
    // The font at `path`, checked before use (see TrueType.h). A missing, oversized or damaged
    // file is refused with "path: reason" in error; then the first usable .ttf of the same
    // folder (by name) is taken instead, and fallback_note() says so. Nullptr if none is.
    static std::unique_ptr<Font> load(const std::string& path, std::string& error);
    // "" or "path: reason; drawn with other.ttf instead" when load fell back.
    const std::string& fallback_note() const;
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The atlas for a size in pixels per em, rounded to a whole pixel (at least 1); baked
    // on first use and kept.
    const GlyphAtlas& atlas(float size);

    // Lays text out in rect as UiText asks (alignment, wrapping, '\n'); rotation is left to
    // the caller. Codepoints the font does not have are drawn as '?'.
    std::vector<PlacedGlyph> layout(const UiText& text);
    // Width and height in pixels of the laid-out text; wrap_width <= 0 means no wrapping.
    Vec2 measure(std::string_view text, float size, float wrap_width = 0);

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// UTF-8 to codepoints; a malformed sequence becomes U+FFFD and decoding goes on.
std::vector<uint32_t> decode_utf8(std::string_view text);

}  // namespace td
