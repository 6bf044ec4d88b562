/*
 * Turns text into textured quads: it loads a TrueType font through stb_truetype, bakes its glyphs
 * into one coverage atlas per pixel size, then measures or places strings against that atlas.
 * Loading checks the file before the rasterizer uses it, and tries other fonts of the same folder
 * when the wanted one is refused. Measuring and layout both fetch the atlas for the rounded size,
 * baking it on first use, then decode the UTF-8 text, split it into lines and add up advances and
 * kerning. They share the same line splitting and width sums, so a measured block matches the
 * drawn one.
 */
#include "platform/render/Font.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/ReadFile.h"
#include "platform/render/TrueType.h"

namespace td {
namespace {

// What a game UI in Western languages needs: ASCII, Latin-1 and Latin Extended-A, the
// typographic punctuation and the euro sign.
struct Range {
    uint32_t first, last;
};
// Bounds are inclusive, giving 95 + 224 + 24 + 1 = 344 codepoints. Atlas baking walks this table
// more than once and pairs entries by position, so each walk must keep the same order.
constexpr Range kRanges[] = {{32, 126}, {160, 383}, {0x2010, 0x2027}, {0x20AC, 0x20AC}};

// Drawn in place of a codepoint the atlas lacks. It lies in the first range above, so it is baked
// with the others when the font has it.
constexpr uint32_t kFallback = '?';

}  // namespace

// The lead byte tells how many continuation bytes follow, and each of those adds six bits: E2 82
// AC gives 2, then 0x82, then 0x20AC, the euro sign. Malformed input yields U+FFFD and does not
// stop the decoding.
std::vector<uint32_t> decode_utf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const uint8_t c = uint8_t(s[i]);
        int extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + k >= s.size() || (uint8_t(s[i + k]) & 0xC0) != 0x80) {
                ok = false;
            } else {
                cp = (cp << 6) | (uint8_t(s[i + k]) & 0x3F);
            }
        }
        // Only the lead byte is skipped, so a valid character right after a cut sequence is still
        // decoded. A text ending in E2 82 gives two U+FFFD, one for each byte.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += 1 + extra;
    }
    return out;
}

struct Font::Impl {
    // stb_truetype does not copy the font: info refers to these bytes, so they must stay unchanged
    // and in place as long as info is used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    std::map<uint32_t, int> glyph_index;  // of the codepoints in kRanges, found once checked
    std::string note;
    std::map<int, std::unique_ptr<GlyphAtlas>> atlases;

    GlyphAtlas bake(int px);
    // Falls back to the glyph of kFallback, and returns null when the atlas has neither; callers
    // then draw nothing and advance by 0.
    const GlyphAtlas::Glyph* glyph(const GlyphAtlas& a, uint32_t cp) const {
        auto it = a.glyphs.find(cp);
        if (it == a.glyphs.end()) it = a.glyphs.find(kFallback);
        return it == a.glyphs.end() ? nullptr : &it->second;
    }
    // Kerning in pixels between two neighbours; a prev of 0 marks the start of a line. The
    // em-based scale must be the one used in bake(): at 16 px with 2048 units per em, a kern of
    // -64 units is -0.5 px.
    float kern(const GlyphAtlas& a, uint32_t prev, uint32_t cp) const {
        if (!prev) return 0;
        // Only glyphs the font was checked for: a text's other codepoints have no kerning.
        auto p = glyph_index.find(prev), c = glyph_index.find(cp);
        if (p == glyph_index.end() || c == glyph_index.end()) return 0;
        const float scale = stbtt_ScaleForMappingEmToPixels(&info, float(a.pixel_size));
        return scale * float(checked_kern_advance(data, p->second, c->second));
    }
    float advance(const GlyphAtlas& a, uint32_t prev, uint32_t cp) const {
        const GlyphAtlas::Glyph* g = glyph(a, cp);
        return (g ? g->advance : 0) + kern(a, prev, cp);
    }
    // Splits into lines at '\n' and, when wrap_width > 0, at spaces so that each line fits.
    std::vector<std::vector<uint32_t>> lines(const GlyphAtlas& a, std::string_view text,
                                             float wrap_width) const;
    float width(const GlyphAtlas& a, const std::vector<uint32_t>& line) const {
        float w = 0;
        uint32_t prev = 0;
        for (uint32_t cp : line) {
            w += advance(a, prev, cp);
            prev = cp;
        }
        return w;
    }
};

// Packs the glyphs of kRanges into one atlas at px pixels per em. The packer fills one record per
// codepoint, and the last loop copies those the font really has into the glyph map.
GlyphAtlas Font::Impl::bake(int px) {
    GlyphAtlas a;
    a.pixel_size = px;
    int count = 0;
    for (const Range& r : kRanges)
        count += int(r.last - r.first + 1);
    // The elements start zeroed, so a glyph that finds no room keeps an empty box and a zero
    // advance. The ranges below hold pointers into this vector, so it must not be resized.
    std::vector<stbtt_packedchar> packed(static_cast<size_t>(count));
    std::vector<stbtt_pack_range> ranges;
    int offset = 0;
    for (const Range& r : kRanges) {
        stbtt_pack_range pr{};
        // The macro makes the size count per em instead of from ascent to descent, which matches
        // the scale used for the metrics and the kerning.
        pr.font_size = STBTT_POINT_SIZE(float(px));
        pr.first_unicode_codepoint_in_range = int(r.first);
        pr.num_chars = int(r.last - r.first + 1);
        pr.chardata_for_range = packed.data() + offset;
        offset += pr.num_chars;
        ranges.push_back(pr);
    }
    // The smallest atlas, growing from 256 x 256, that every glyph fits in. Packing alone is
    // cheap: the glyphs are drawn once, into the size found.
    std::vector<stbrp_rect> rects(static_cast<size_t>(count));
    // Tries the packing with no pixel buffer. The padding of 1 must equal that of the real pass
    // below, or a size found here might not hold the glyphs there.
    auto fits = [&](int w, int h) {
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, nullptr, w, h, 0, 1, nullptr)) return false;
        const int n = stbtt_PackFontRangesGatherRects(&pc, &info, ranges.data(), int(ranges.size()),
                                                      rects.data());
        stbtt_PackFontRangesPackRects(&pc, rects.data(), n);
        stbtt_PackEnd(&pc);
        return std::all_of(rects.begin(), rects.begin() + n,
                           [](const stbrp_rect& r) { return r.was_packed != 0; });
    };
    int w = 256, h = 256;
    // Width and height double in turn: 256 x 256, 512 x 256, 512 x 512 and so on. The loop ends at
    // 4096 x 2048 without testing that size.
    while (w < 4096 && !fits(w, h)) {
        if (w == h) {
            w *= 2;
        } else {
            h *= 2;
        }
    }
    a.coverage.assign(size_t(w) * h, 0);
    stbtt_pack_context pc;
    if (stbtt_PackBegin(&pc, a.coverage.data(), w, h, 0, 1, nullptr)) {
        // At the largest size what does not fit is left out (drawn as nothing).
        stbtt_PackFontRanges(&pc, data.data(), 0, ranges.data(), int(ranges.size()));
        stbtt_PackEnd(&pc);
    }
    a.width = w;
    a.height = h;
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, float(px));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    a.ascent = ascent * scale;
    a.descent = descent * scale;
    a.line_gap = gap * scale;
    offset = 0;
    for (const Range& r : kRanges) {
        // offset moves in the loop header, so skipping a missing glyph still keeps it in step with
        // packed.
        for (uint32_t cp = r.first; cp <= r.last; ++cp, ++offset) {
            const stbtt_packedchar& p = packed[size_t(offset)];
            // A codepoint without a glyph is left out of the map so that glyph() finds the
            // fallback instead of the font's missing-glyph box. The space stays in any case.
            const bool has = stbtt_FindGlyphIndex(&info, int(cp)) != 0 || cp == ' ';
            if (!has) continue;
            a.glyphs[cp] = {p.x0, p.y0, p.x1, p.y1, p.xoff, p.yoff, p.xoff2, p.yoff2, p.xadvance};
        }
    }
    return a;
}

std::vector<std::vector<uint32_t>> Font::Impl::lines(const GlyphAtlas& a, std::string_view text,
                                                     float wrap_width) const {
    // Starts with one empty line, so even an empty text has a line and lines.size() - 1 cannot
    // wrap below zero in the height sums.
    std::vector<std::vector<uint32_t>> out(1);
    const std::vector<uint32_t> cps = decode_utf8(text);
    for (size_t i = 0; i < cps.size(); ++i) {
        const uint32_t cp = cps[i];
        if (cp == '\r') continue;
        if (cp == '\n') {
            out.emplace_back();
            continue;
        }
        out.back().push_back(cp);
        // A space does not trigger a wrap; it may hang past the edge until the next character is
        // measured.
        if (wrap_width <= 0 || cp == ' ' || width(a, out.back()) <= wrap_width) continue;
        // Too wide: move the word being written to a new line, if something stays behind.
        std::vector<uint32_t>& line = out.back();
        auto space = std::find(line.rbegin(), line.rend(), uint32_t(' '));
        if (space == line.rend()) continue;  // one long word: let it overflow
        // space.base() points just after the last space. If "ab cd" gets too wide at 'd', the word
        // "cd" is copied out, the space is erased with it, and "ab" stays behind. The push_back
        // may move the lines, so the reference must not be used after it.
        std::vector<uint32_t> word(space.base(), line.end());
        line.erase(space.base() - 1, line.end());
        out.push_back(std::move(word));
    }
    return out;
}

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
Font::~Font() = default;

namespace {

// The font at `path`, checked from end to end before the rasterizer sees it; "" or what is
// wrong (without the path).
std::string open_font(const std::string& path, std::vector<unsigned char>& data,
                      stbtt_fontinfo& info, std::map<uint32_t, int>& glyph_index) {
    std::string bytes;
    if (std::string e = read_regular_file(path, bytes, kMaxFontFileBytes); !e.empty()) return e;
    data.assign(bytes.begin(), bytes.end());
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (const Range& r : kRanges)
        ranges.emplace_back(r.first, r.last);
    ranges.emplace_back(kFallback, kFallback);
    if (std::string e = check_truetype(data, ranges); !e.empty()) return "not a usable font: " + e;
    if (!stbtt_InitFont(&info, data.data(), 0)) return "not a TrueType font";
    // A codepoint the font lacks gets index 0. Filling the map only after the check means kern()
    // passes on only glyphs that the check covered.
    for (const Range& r : kRanges)
        for (uint32_t cp = r.first; cp <= r.last; ++cp)
            glyph_index[cp] = stbtt_FindGlyphIndex(&info, int(cp));
    return "";
}

}  // namespace

// On success error is left untouched. When another font takes over, error still holds the reason
// the wanted one failed, so callers must judge by the returned pointer; null means no font could
// be used.
std::unique_ptr<Font> Font::load(const std::string& path, std::string& error) {
    auto impl = std::make_unique<Impl>();
    const std::string why = open_font(path, impl->data, impl->info, impl->glyph_index);
    if (why.empty()) return std::unique_ptr<Font>(new Font(std::move(impl)));
    error = path + ": " + why;
    // Text still shows: in another font of the same folder, in name order.
    const std::filesystem::path wanted(path);
    std::error_code ec;
    std::vector<std::filesystem::path> others;
    // The error_code forms keep an unreadable folder from throwing; the search then goes on with
    // the names gathered so far.
    for (std::filesystem::directory_iterator it(wanted.parent_path(), ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().extension() == ".ttf" && it->path().filename() != wanted.filename())
            others.push_back(it->path());
    std::sort(others.begin(), others.end());
    for (const auto& other : others) {
        // Each try gets a new Impl, so nothing of a refused font is left in the next one.
        auto alt = std::make_unique<Impl>();
        if (!open_font(other.string(), alt->data, alt->info, alt->glyph_index).empty()) continue;
        alt->note = error + "; drawn with " + other.filename().string() + " instead";
        return std::unique_ptr<Font>(new Font(std::move(alt)));
    }
    return nullptr;
}

const std::string& Font::fallback_note() const {
    return impl_->note;
}

// Sizes share an atlas by whole pixel: 15.6 and 16.3 both use 16, and anything that rounds below 1
// uses 1. The atlases are kept as long as the Font, so the returned reference stays valid when
// other sizes are added.
const GlyphAtlas& Font::atlas(float size) {
    const int px = std::max(1, int(std::lround(size)));
    auto& slot = impl_->atlases[px];
    if (!slot) slot = std::make_unique<GlyphAtlas>(impl_->bake(px));
    return *slot;
}

Vec2 Font::measure(std::string_view text, float size, float wrap_width) {
    const GlyphAtlas& a = atlas(size);
    const auto lines = impl_->lines(a, text, wrap_width);
    float w = 0;
    for (const auto& line : lines)
        w = std::max(w, impl_->width(a, line));
    // Descent is normally negative, so subtracting it adds the depth below the baseline. With
    // ascent 12, descent -4 and line height 18, three lines take 36 + 16 = 52.
    const float h = float(lines.size() - 1) * a.line_height() + (a.ascent - a.descent);
    return {w, h};
}

std::vector<PlacedGlyph> Font::layout(const UiText& t) {
    std::vector<PlacedGlyph> out;
    if (t.text.empty()) return out;
    const GlyphAtlas& a = atlas(t.size);
    const Rect& r = t.rect;
    // A width of 0 turns wrapping off in lines(), so a wrapped text in a rectangle without width
    // stays unwrapped.
    const auto lines = impl_->lines(a, t.text, t.wrap ? r.width : 0.0f);
    const float lh = a.line_height();
    const float block = float(lines.size() - 1) * lh + (a.ascent - a.descent);
    // y grows upwards here, so top is the upper edge of the block. For a rectangle at y 0 of
    // height 100 and a block of 52, it is 100 by default, 76 for Middle and 52 for Bottom.
    float top = r.y + r.height;
    if (t.valign == VAlign::Middle) top = r.y + r.height * 0.5f + block * 0.5f;
    if (t.valign == VAlign::Bottom) top = r.y + block;
    const float iw = 1.0f / float(a.width), ih = 1.0f / float(a.height);
    for (size_t li = 0; li < lines.size(); ++li) {
        const auto& line = lines[li];
        const float lw = impl_->width(a, line);
        float x = r.x;
        if (t.halign == HAlign::Centre) x = r.x + (r.width - lw) * 0.5f;
        if (t.halign == HAlign::Right) x = r.x + r.width - lw;
        // Whole pixels keep the baked glyphs sharp.
        x = std::round(x);
        const float baseline = std::round(top - a.ascent - float(li) * lh);
        uint32_t prev = 0;
        for (uint32_t cp : line) {
            // The pen must move just as advance() counts it, kerning first and prev updated even
            // without a glyph, or centred and right-aligned lines would miss their edge.
            x += impl_->kern(a, prev, cp);
            prev = cp;
            const GlyphAtlas::Glyph* g = impl_->glyph(a, cp);
            if (!g) continue;
            // Glyphs with an empty box, such as the space, give no quad but still move the pen.
            if (g->x1 > g->x0 && g->y1 > g->y0) {
                // The baked offsets grow downwards, so they are subtracted: baseline 100 with yoff
                // -12 and yoff2 3 spans 97 to 112. The bottom edge comes first in y, while the
                // atlas rows start at the glyph's top.
                out.push_back({x + g->xoff, baseline - g->yoff2, x + g->xoff2, baseline - g->yoff,
                               g->x0 * iw, g->y0 * ih, g->x1 * iw, g->y1 * ih});
            }
            x += g->advance;
        }
    }
    return out;
}

}  // namespace td
