#pragma once
// Checks of a TrueType file before the rasterizer (stb_truetype, which trusts every offset)
// may touch it, and kerning read with every offset checked. A font that fails is refused.
//
// What is checked: the table directory and every table inside the file; head, hhea, hmtx,
// maxp, loca, glyf and cmap present and long enough; loca rising and inside glyf; each glyph's
// outline (points, flags, coordinates) or components inside its bytes, components naming
// glyphs that exist with no cycle and at most kMaxComponentDepth deep; the cmap subtables the
// rasterizer may pick well formed, and every codepoint the game draws mapping to a glyph that
// exists. Outlines in CFF (OpenType .otf) and font collections are not taken.
#include <cstdint>
#include <string>
#include <vector>

namespace td {

inline constexpr int kMaxComponentDepth = 8;

// "" or what is wrong with the font in `data`, for drawing the codepoints of `first..last`
// ranges given in pairs.
std::string check_truetype(const std::vector<unsigned char>& data,
                           const std::vector<std::pair<uint32_t, uint32_t>>& codepoints);

// The horizontal kerning between two glyphs in font units, from GPOS pair adjustment (format
// 1 or 2 with an x advance only) or else the kern table, as the rasterizer's own reading would
// give; any offset that leads outside the file gives 0.
int checked_kern_advance(const std::vector<unsigned char>& data, int glyph1, int glyph2);

}  // namespace td
