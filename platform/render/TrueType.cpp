/*
 * Walks the raw bytes of a TrueType font and reports the first thing that does not fit as a
 * message, with an empty string for success; apart from that, it reads the kerning between two
 * glyphs. check_truetype runs directory, metrics, glyphs and character map in that order, since
 * each stage relies on what earlier ones proved and stored in the shared Font: first the tables,
 * then the glyph count and loca format. File offsets are widened to 64 bits where a sum could
 * wrap. checked_kern_advance builds no Font and finds its table itself, so it gives 0 on broken
 * data instead of relying on an earlier check.
 */
#include "platform/render/TrueType.h"

#include <algorithm>
#include <map>

namespace td {

namespace {

// Reads big-endian numbers at offsets into the file; out of range reads give 0 and set bad.
struct Reader {
    // Only a reference: the bytes must outlive the Reader and a Font that holds it.
    const std::vector<unsigned char>& d;
    // Mutable so that const reads can set it. It is never cleared, so one test after a chain of
    // reads covers the whole chain.
    mutable bool bad = false;
    // Compares by subtraction because at + n could wrap. In a file of 100 bytes, at 98 with n 4
    // fails as 4 > 2, while at 100 with n 0 passes.
    bool has(uint64_t at, uint64_t n) const { return at <= d.size() && n <= d.size() - at; }
    uint32_t u8(uint64_t at) const { return has(at, 1) ? d[at] : (bad = true, 0); }
    uint32_t u16(uint64_t at) const {
        if (!has(at, 2)) return bad = true, 0;
        return uint32_t(d[at]) << 8 | d[at + 1];
    }
    // The narrowing to 16 bits gives the sign: 0xFFFE becomes -2, not 65534.
    int32_t s16(uint64_t at) const { return int16_t(uint16_t(u16(at))); }
    uint32_t u32(uint64_t at) const { return u16(at) << 16 | u16(at + 2); }
};

// A table's place, counted from the start of the file. Once check_directory has stored it, the
// whole range lies inside the file.
struct Table {
    uint32_t at = 0, length = 0;
};

// What the stages learn about the font. num_glyphs and loc_format stay 0 until check_metrics has
// read them, so glyph() means nothing before that.
struct Font {
    Reader r;
    std::map<std::string, Table> tables;
    uint32_t num_glyphs = 0;
    uint32_t loc_format = 0;

    // The bytes of glyph g inside glyf: [begin, end).
    std::pair<uint64_t, uint64_t> glyph(uint32_t g) const {
        // at() throws for a missing table, so check_directory must have passed. Each glyph's end
        // is the next loca entry, which is why loca holds one entry more than there are glyphs.
        const Table& loca = tables.at("loca");
        const Table& glyf = tables.at("glyf");
        uint64_t a, b;
        // The short format stores half offsets in 16 bits: an entry of 50 means byte 100 of glyf.
        if (loc_format == 0) {
            a = uint64_t(r.u16(loca.at + g * 2)) * 2;
            b = uint64_t(r.u16(loca.at + g * 2 + 2)) * 2;
        } else {
            a = r.u32(loca.at + g * 4);
            b = r.u32(loca.at + g * 4 + 4);
        }
        return {glyf.at + a, glyf.at + b};
    }
};

std::string check_directory(Font& f) {
    const Reader& r = f.r;
    if (r.d.size() < 12) return "too short for a font";
    const uint32_t version = r.u32(0);
    // These two kinds get their own message ahead of the general refusal, so the user learns what
    // the file is.
    if (version == 0x74746366) return "a font collection (.ttc), not a single font";
    if (version == 0x4F54544F) return "CFF outlines (OpenType .otf), not TrueType";
    if (version != 0x00010000 && version != 0x74727565) return "not a TrueType font";
    const uint32_t count = r.u16(4);
    // The whole directory is proved present here, since the tag below is read straight from the
    // vector and not through Reader. Ten tables need 12 + 160 = 172 bytes.
    if (!r.has(12, uint64_t(count) * 16)) return "the table directory is cut short";
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t e = 12 + uint64_t(i) * 16;
        const std::string tag(reinterpret_cast<const char*>(&r.d[e]), 4);
        Table t{r.u32(e + 8), r.u32(e + 12)};
        if (!r.has(t.at, t.length))
            return "table '" + tag + "' lies outside the file (offset " + std::to_string(t.at) +
                   ", length " + std::to_string(t.length) + ", file " + std::to_string(r.d.size()) +
                   " bytes)";
        // emplace keeps the first of two tables with the same tag, the same one find_table would
        // return.
        f.tables.emplace(tag, t);
    }
    struct Need {
        const char* tag;
        uint32_t min;
    };
    // The minimum lengths cover the fixed fields read later, such as the loca format at byte 50 of
    // head. glyf may be empty, as a font can consist of glyphs without outlines.
    for (Need n : {Need{"head", 54}, Need{"hhea", 36}, Need{"maxp", 6}, Need{"hmtx", 4},
                   Need{"loca", 4}, Need{"glyf", 0}, Need{"cmap", 4}}) {
        auto it = f.tables.find(n.tag);
        if (it == f.tables.end()) return std::string("has no '") + n.tag + "' table";
        if (it->second.length < n.min) return std::string("table '") + n.tag + "' is too short";
    }
    return "";
}

// Needs the tables check_directory has proved present, as operator[] would quietly add an empty
// one for a missing tag. Sets loc_format and num_glyphs for the glyph and cmap stages.
std::string check_metrics(Font& f) {
    const Reader& r = f.r;
    const Table head = f.tables["head"], hhea = f.tables["hhea"], maxp = f.tables["maxp"],
                hmtx = f.tables["hmtx"], loca = f.tables["loca"], glyf = f.tables["glyf"];
    const uint32_t units = r.u16(head.at + 18);
    if (units < 16 || units > 16384)
        return "units per em " + std::to_string(units) + " is not 16..16384";
    f.loc_format = r.u16(head.at + 50);
    if (f.loc_format > 1) return "unknown loca format " + std::to_string(f.loc_format);
    f.num_glyphs = r.u16(maxp.at + 4);
    if (f.num_glyphs == 0) return "has no glyphs";
    const uint32_t metrics = r.u16(hhea.at + 34);
    if (metrics == 0 || metrics > f.num_glyphs) return "hhea's metric count is out of range";
    // The first glyphs have 4 bytes each, advance and bearing; the rest have only a 2-byte bearing
    // and share the last advance, so at least one full entry is required above. With 100 glyphs
    // and 60 metrics that is 240 + 80 = 320 bytes.
    if (uint64_t(metrics) * 4 + uint64_t(f.num_glyphs - metrics) * 2 > hmtx.length)
        return "hmtx is shorter than its glyphs need";
    if (uint64_t(f.num_glyphs + 1) * (f.loc_format ? 4 : 2) > loca.length)
        return "loca is shorter than its glyphs need";
    uint64_t prev = glyf.at;
    for (uint32_t g = 0; g < f.num_glyphs; ++g) {
        auto [a, b] = f.glyph(g);
        // One glyph's end is the next one's start, so these tests keep every range inside glyf and
        // in order. Equal offsets pass: that glyph is empty.
        if (a < prev || b < a) return "loca goes backwards at glyph " + std::to_string(g);
        if (b > uint64_t(glyf.at) + glyf.length)
            return "glyph " + std::to_string(g) + " lies outside the glyf table";
        prev = a;
    }
    return "";
}

// The outline or components of glyph g fit its bytes; components are collected.
std::string check_glyph(const Font& f, uint32_t g, std::vector<uint32_t>& parts) {
    const Reader& r = f.r;
    auto [a, b] = f.glyph(g);
    // No bytes at all means no outline, as for a space.
    if (a == b) return "";
    const std::string name = "glyph " + std::to_string(g);
    if (b - a < 10) return name + " is shorter than its header";
    const int32_t contours = r.s16(a);
    const uint64_t end = b;
    if (contours >= 0) {
        uint64_t p = a + 10;
        // The extra 2 bytes are the instruction length that follows the contour ends, read further
        // down.
        if (p + uint64_t(contours) * 2 + 2 > end) return name + ": its contours are cut short";
        int64_t last = -1;
        for (int32_t c = 0; c < contours; ++c) {
            // Each entry is the index of the contour's last point, so the last one gives the point
            // count: ends 3 and 7 make 8 points. Without contours last stays -1 and the count is
            // 0.
            const int64_t e = r.u16(p + uint64_t(c) * 2);
            if (e <= last) return name + ": its contour ends do not rise";
            last = e;
        }
        const uint64_t points = uint64_t(last + 1);
        p += uint64_t(contours) * 2;
        // This may jump past the end. The flag loop catches that, or the coordinate test after it
        // when there are no points.
        p += 2 + r.u16(p);  // instructions
        uint64_t xbytes = 0, ybytes = 0;
        for (uint64_t n = 0; n < points;) {
            if (p >= end) return name + ": its flags are cut short";
            const uint32_t flag = r.u8(p++);
            uint64_t times = 1;
            // The repeat bit is followed by a byte counting further points with the same flag: a
            // count of 3 makes the flag stand for 4 points.
            if (flag & 8) {
                if (p >= end) return name + ": its flags are cut short";
                times += r.u8(p++);
            }
            times = std::min(times, points - n);  // the rasterizer stops at the last point
            // A coordinate takes 1 byte if short, none if it repeats the previous one, else 2. In
            // the short form the second bit is only the sign, so the short bit is tested first.
            // Flag 18 for 4 points adds 4 bytes of x and 8 of y.
            const uint64_t x = (flag & 2) ? 1 : (flag & 16) ? 0 : 2;
            const uint64_t y = (flag & 4) ? 1 : (flag & 32) ? 0 : 2;
            xbytes += x * times;
            ybytes += y * times;
            n += times;
        }
        // All x bytes follow the flags and all y bytes follow those, so the sum is enough.
        if (p + xbytes + ybytes > end) return name + ": its coordinates are cut short";
        return "";
    }
    uint64_t p = a + 10;
    // A negative contour count marks a composite glyph: a chain of component records. Each round
    // moves p on by at least 6 bytes, so the loop ends at the glyph's end at the latest.
    for (;;) {
        if (p + 4 > end) return name + ": its components are cut short";
        const uint32_t flags = r.u16(p);
        const uint32_t part = r.u16(p + 2);
        if (part >= f.num_glyphs)
            return name + ": a component names glyph " + std::to_string(part) + ", past the last";
        parts.push_back(part);
        // Two offsets follow, as words or as bytes, then at most one transform of one, two or four
        // 2-byte numbers. Flags 33 (1 + 32) give a record of 8 bytes with another one after it.
        p += 4 + ((flags & 1) ? 4 : 2);
        if (flags & 8)
            p += 2;
        else if (flags & 64)
            p += 4;
        else if (flags & 128)
            p += 8;
        if (p > end) return name + ": its components are cut short";
        if (!(flags & 32)) break;
    }
    return "";
}

std::string check_glyphs(const Font& f) {
    // Collected for all glyphs before the walk, since a component may have a higher number than
    // the glyph that uses it.
    std::vector<std::vector<uint32_t>> parts(f.num_glyphs);
    for (uint32_t g = 0; g < f.num_glyphs; ++g)
        if (std::string e = check_glyph(f, g, parts[g]); !e.empty()) return e;
    // Components may not lead back to themselves, nor nest without end.
    std::vector<int> depth(f.num_glyphs, -1);  // -2: being walked
    // A depth-first walk with its own stack, so the font's nesting cannot exhaust the call stack.
    // Each entry holds a glyph and the index of its next component to visit.
    std::vector<std::pair<uint32_t, size_t>> stack;
    for (uint32_t root = 0; root < f.num_glyphs; ++root) {
        if (depth[root] >= 0) continue;
        stack.push_back({root, 0});
        depth[root] = -2;
        while (!stack.empty()) {
            // References into the stack: push_back below may move its storage, so g and i must not
            // be used after it. The index is advanced before the push for that reason.
            auto& [g, i] = stack.back();
            if (i < parts[g].size()) {
                const uint32_t c = parts[g][i++];
                // A glyph marked -2 is still on the stack, so reaching it again closes a loop, as
                // when 5 uses 7 and 7 uses 5. A finished component shared by several glyphs is
                // fine and is not walked again.
                if (depth[c] == -2) return "glyph " + std::to_string(c) + " contains itself";
                if (depth[c] < 0) {
                    depth[c] = -2;
                    stack.push_back({c, 0});
                }
                continue;
            }
            // All components are finished here. A simple glyph gets depth 0, a composite of simple
            // ones 1, a composite of those 2.
            int d = 0;
            for (uint32_t c : parts[g])
                d = std::max(d, depth[c] + 1);
            if (d > kMaxComponentDepth)
                return "glyph " + std::to_string(g) + " nests components too deep";
            // Stored before the pop, since g refers to the entry that pop_back removes.
            depth[g] = d;
            stack.pop_back();
        }
    }
    return "";
}

// The glyph of codepoint cp in a subtable already checked, as the rasterizer finds it; false
// if the place it reads lies outside the file.
bool lookup(const Font& f, uint64_t map, uint32_t format, uint32_t cp, uint32_t& glyph) {
    const Reader& r = f.r;
    // Glyph 0 is the font's missing-glyph shape and stays the answer for a codepoint without a
    // mapping; that is not an error.
    glyph = 0;
    if (format == 0) {
        // The length includes the 6-byte header, so 262 means 256 codes. check_subtable refuses
        // lengths under 6, for which this unsigned subtraction would wrap.
        if (cp < r.u16(map + 2) - 6) glyph = r.u8(map + 6 + cp);
    } else if (format == 6) {
        const uint32_t first = r.u16(map + 6), count = r.u16(map + 8);
        if (cp >= first && cp < first + count) glyph = r.u16(map + 10 + uint64_t(cp - first) * 2);
    } else if (format == 4) {
        if (cp > 0xFFFF) return true;
        const uint32_t segs = r.u16(map + 6) / 2;
        // Segment ends rise, so the first end not below cp is the only segment that can hold it;
        // if cp lies before its start, it falls in a gap.
        for (uint32_t s = 0; s < segs; ++s) {
            const uint32_t last = r.u16(map + 14 + uint64_t(s) * 2);
            if (cp > last) continue;
            // The ends start at 14 and are followed by 2 bytes of padding, then starts, deltas and
            // offsets. With 3 segments these begin at 22, 28 and 34.
            const uint32_t start = r.u16(map + 16 + uint64_t(segs) * 2 + uint64_t(s) * 2);
            if (cp < start) return !r.bad;
            const uint64_t range_at = map + 16 + uint64_t(segs) * 6 + uint64_t(s) * 2;
            // An offset of 0 means the glyph is cp plus the delta, modulo 65536: 65 with delta -36
            // gives 29. Otherwise the offset counts from the place it is stored itself: offset 8
            // and a cp two past the start read at range_at + 12. That may lead outside the table,
            // hence the test of bad at the end.
            const uint32_t offset = r.u16(range_at);
            if (offset == 0)
                glyph = uint16_t(cp + r.s16(map + 16 + uint64_t(segs) * 4 + uint64_t(s) * 2));
            else
                glyph = r.u16(range_at + offset + uint64_t(cp - start) * 2);
            break;
        }
    } else {  // 12 and 13
        const uint32_t groups = r.u32(map + 12);
        for (uint32_t i = 0; i < groups; ++i) {
            const uint64_t at = map + 16 + uint64_t(i) * 12;
            if (cp >= r.u32(at) && cp <= r.u32(at + 4)) {
                // In format 12 glyphs count up with the codepoints, in 13 the group shares one
                // glyph. For a group from 100 with glyph 40, codepoint 103 gives 43 or 40.
                glyph = format == 12 ? r.u32(at + 8) + (cp - r.u32(at)) : r.u32(at + 8);
                break;
            }
        }
    }
    return !r.bad;
}

std::string check_subtable(const Font& f, uint64_t map,
                           const std::vector<std::pair<uint32_t, uint32_t>>& codepoints) {
    const Reader& r = f.r;
    const Table cmap = f.tables.at("cmap");
    const uint64_t cmap_end = uint64_t(cmap.at) + cmap.length;
    // Tests against the cmap table, which is narrower than the file bounds Reader enforces.
    auto inside = [&](uint64_t at, uint64_t n) { return at >= cmap.at && at + n <= cmap_end; };
    if (!inside(map, 4)) return "a cmap subtable lies outside the cmap table";
    const uint32_t format = r.u16(map);
    uint64_t need = 0;
    if (format == 0) {
        // At least the header and 256 one-byte glyphs, 6 + 256, even if the stated length is
        // smaller.
        need = std::max<uint64_t>(262, r.u16(map + 2));
        if (r.u16(map + 2) < 6) return "a cmap subtable of format 0 is too short";
    } else if (format == 6) {
        if (!inside(map, 10)) return "a cmap subtable of format 6 is cut short";
        need = 10 + uint64_t(r.u16(map + 8)) * 2;
    } else if (format == 4) {
        if (!inside(map, 14)) return "a cmap subtable of format 4 is cut short";
        const uint32_t segs2 = r.u16(map + 6);
        if (segs2 < 2 || segs2 % 2) return "a cmap subtable of format 4 has a bad segment count";
        // The binary search trusts these three: they must be the ones the count implies.
        uint32_t range = 2, selector = 0;
        // Finds the largest power of two not above segs2, and its exponent less one. For 39
        // segments segs2 is 78, so the fields must be 64, 5 and 14.
        while (range * 2 <= segs2) {
            range *= 2;
            ++selector;
        }
        if (r.u16(map + 8) != range || r.u16(map + 10) != selector ||
            r.u16(map + 12) != segs2 - range)
            return "a cmap subtable of format 4 has inconsistent search fields";
        // A 14-byte header, 2 bytes of padding and four arrays of segs2 bytes each: 328 bytes for
        // segs2 = 78.
        need = 16 + uint64_t(segs2) * 4;
        if (!inside(map, need)) return "a cmap subtable of format 4 is cut short";
        for (uint32_t i = 1; i < segs2 / 2; ++i)
            if (r.u16(map + 14 + uint64_t(i) * 2) <= r.u16(map + 14 + uint64_t(i - 1) * 2))
                return "a cmap subtable of format 4 has segments out of order";
    } else if (format == 12 || format == 13) {
        if (!inside(map, 16))
            return "a cmap subtable of format " + std::to_string(format) + " is cut short";
        need = 16 + uint64_t(r.u32(map + 12)) * 12;
    } else {
        return "cmap format " + std::to_string(format) + " is not supported";
    }
    if (!inside(map, need))
        return "a cmap subtable of format " + std::to_string(format) + " is cut short";
    // Both ends of a range are included. Only the codepoints the caller names are looked up; what
    // the font maps beyond them is not examined.
    for (auto [first, last] : codepoints)
        for (uint32_t cp = first; cp <= last; ++cp) {
            uint32_t g = 0;
            if (!lookup(f, map, format, cp, g))
                return "the cmap entry of U+" + std::to_string(cp) + " lies outside the file";
            if (g >= f.num_glyphs)
                return "codepoint " + std::to_string(cp) + " maps to glyph " + std::to_string(g) +
                       ", past the last (" + std::to_string(f.num_glyphs) + ")";
        }
    return "";
}

std::string check_cmap(const Font& f,
                       const std::vector<std::pair<uint32_t, uint32_t>>& codepoints) {
    const Reader& r = f.r;
    const Table cmap = f.tables.at("cmap");
    const uint32_t count = r.u16(cmap.at + 2);
    if (4 + uint64_t(count) * 8 > cmap.length) return "the cmap records are cut short";
    bool any = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t e = cmap.at + 4 + uint64_t(i) * 8;
        const uint32_t platform = r.u16(e), encoding = r.u16(e + 2);
        // The records the rasterizer may pick: Unicode, and Microsoft's Unicode BMP and full.
        if (platform != 0 && !(platform == 3 && (encoding == 1 || encoding == 10))) continue;
        any = true;
        // Every record that may be picked has to pass, not just the first. Subtable offsets count
        // from the start of the cmap table.
        if (std::string err = check_subtable(f, cmap.at + uint64_t(r.u32(e + 4)), codepoints);
            !err.empty())
            return err;
    }
    return any ? "" : "has no Unicode character map";
}

// kern and GPOS, read with every offset checked.
int kern_table(const Reader& r, uint64_t t, uint32_t g1, uint32_t g2) {
    if (r.u16(t + 2) < 1 || r.u16(t + 8) != 1) return 0;
    int64_t lo = 0, hi = int64_t(r.u16(t + 10)) - 1;
    // The pair as one number, first glyph in the high half, which is how the list is sorted:
    // glyphs 3 and 5 give 196613.
    const uint32_t needle = g1 << 16 | g2;
    // Stops at the first read outside the file, whose 0 would only mislead the search;
    // checked_kern_advance then drops the result.
    while (lo <= hi && !r.bad) {
        const int64_t m = (lo + hi) / 2;
        const uint32_t straw = r.u32(t + 18 + uint64_t(m) * 6);
        if (needle < straw)
            hi = m - 1;
        else if (needle > straw)
            lo = m + 1;
        else
            return r.s16(t + 22 + uint64_t(m) * 6);
    }
    return 0;
}

// The position of glyph g in a coverage table, which indexes the subtable's other arrays, or -1 if
// it is not covered.
int64_t coverage(const Reader& r, uint64_t t, uint32_t g) {
    const uint32_t format = r.u16(t);
    int64_t lo = 0, hi = int64_t(r.u16(t + 2)) - 1;
    while (lo <= hi && !r.bad) {
        const int64_t m = (lo + hi) / 2;
        if (format == 1) {
            const uint32_t id = r.u16(t + 4 + uint64_t(m) * 2);
            if (g < id)
                hi = m - 1;
            else if (g > id)
                lo = m + 1;
            else
                return m;
        } else if (format == 2) {
            // A range holds its first glyph, last glyph and the index of the first. For 40..49
            // starting at index 12, glyph 43 has index 15.
            const uint64_t rec = t + 4 + uint64_t(m) * 6;
            if (g < r.u16(rec))
                hi = m - 1;
            else if (g > r.u16(rec + 2))
                lo = m + 1;
            else
                return int64_t(r.u16(rec + 4)) + g - r.u16(rec);
        } else {
            return -1;
        }
    }
    return -1;
}

// The class of glyph g. A glyph the table does not list belongs to class 0, a real class with its
// own values; -1 is kept for an unknown format.
int64_t glyph_class(const Reader& r, uint64_t t, uint32_t g) {
    const uint32_t format = r.u16(t);
    if (format == 1) {
        const uint32_t start = r.u16(t + 2), count = r.u16(t + 4);
        if (g >= start && g < start + count) return r.u16(t + 6 + uint64_t(g - start) * 2);
        return 0;
    }
    if (format != 2) return -1;
    int64_t lo = 0, hi = int64_t(r.u16(t + 2)) - 1;
    while (lo <= hi && !r.bad) {
        const int64_t m = (lo + hi) / 2;
        const uint64_t rec = t + 4 + uint64_t(m) * 6;
        if (g < r.u16(rec))
            hi = m - 1;
        else if (g > r.u16(rec + 2))
            lo = m + 1;
        else
            return r.u16(rec + 4);
    }
    return 0;
}

int gpos(const Reader& r, uint64_t base, uint32_t g1, uint32_t g2) {
    if (r.u16(base) != 1 || r.u16(base + 2) != 0) return 0;
    // Goes straight to the lookup list: scripts and features are not consulted, so pair lookups
    // count whatever feature they belong to.
    const uint64_t list = base + r.u16(base + 8);
    const uint32_t lookups = r.u16(list);
    for (uint32_t i = 0; i < lookups && !r.bad; ++i) {
        const uint64_t lookup = list + r.u16(list + 2 + uint64_t(i) * 2);
        if (r.u16(lookup) != 2) continue;
        const uint32_t subtables = r.u16(lookup + 4);
        for (uint32_t s = 0; s < subtables && !r.bad; ++s) {
            const uint64_t t = lookup + r.u16(lookup + 6 + uint64_t(s) * 2);
            const uint32_t format = r.u16(t);
            // If this subtable does not cover the first glyph, the next one gets its turn.
            const int64_t ci = coverage(r, t + r.u16(t + 2), g1);
            if (ci < 0) continue;
            // Only an advance for the first glyph and nothing for the second is read. The fixed
            // steps below, 4 bytes per pair and 2 per class cell, hold for that layout alone, so
            // another one ends the search with 0.
            if (r.u16(t + 4) != 4 || r.u16(t + 6) != 0) return 0;
            if (format == 1) {
                if (ci >= r.u16(t + 8)) return 0;
                const uint64_t set = t + r.u16(t + 10 + uint64_t(ci) * 2);
                int64_t lo = 0, hi = int64_t(r.u16(set)) - 1;
                // A pair missing from this set is not final: the search goes on with the next
                // subtable. The class format below answers at once, even with 0.
                while (lo <= hi && !r.bad) {
                    const int64_t m = (lo + hi) / 2;
                    const uint64_t pv = set + 2 + uint64_t(m) * 4;
                    const uint32_t second = r.u16(pv);
                    if (g2 < second)
                        hi = m - 1;
                    else if (g2 > second)
                        lo = m + 1;
                    else
                        return r.s16(pv + 2);
                }
            } else if (format == 2) {
                const int64_t c1 = glyph_class(r, t + r.u16(t + 8), g1);
                const int64_t c2 = glyph_class(r, t + r.u16(t + 10), g2);
                const uint32_t n1 = r.u16(t + 12), n2 = r.u16(t + 14);
                if (c1 < 0 || c1 >= n1 || c2 < 0 || c2 >= n2) return 0;
                // A table of n1 rows by n2 columns: classes 2 and 3 with n2 = 5 give cell 13, 26
                // bytes past the start of the cells.
                return r.s16(t + 16 + uint64_t(c1 * n2 + c2) * 2);
            } else {
                return 0;
            }
        }
    }
    return 0;
}

// The offset of a table by its 4-character tag, or 0 if there is none. The offset itself is not
// checked; the reads that start from it are.
uint64_t find_table(const Reader& r, const char* tag) {
    const uint32_t count = r.u16(4);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t e = 12 + uint64_t(i) * 16;
        if (r.has(e, 16) && std::equal(tag, tag + 4, r.d.begin() + long(e))) return r.u32(e + 8);
    }
    return 0;
}

}  // namespace

std::string check_truetype(const std::vector<unsigned char>& data,
                           const std::vector<std::pair<uint32_t, uint32_t>>& codepoints) {
    // Binds to the caller's data without copying it, so f must not outlive this call.
    Font f{Reader{data}, {}, 0, 0};
    if (std::string e = check_directory(f); !e.empty()) return e;
    if (std::string e = check_metrics(f); !e.empty()) return e;
    if (std::string e = check_glyphs(f); !e.empty()) return e;
    if (std::string e = check_cmap(f, codepoints); !e.empty()) return e;
    return "";
}

// The result is in the font's own units, not scaled to a pixel size.
int checked_kern_advance(const std::vector<unsigned char>& data, int glyph1, int glyph2) {
    const Reader r{data};
    // A negative index would turn into a huge glyph number in the casts below.
    if (glyph1 < 0 || glyph2 < 0) return 0;
    int v = 0;
    // kern is consulted only if the font has no GPOS table; a GPOS without this pair gives 0 and
    // does not fall back to kern.
    if (const uint64_t g = find_table(r, "GPOS"))
        v = gpos(r, g, uint32_t(glyph1), uint32_t(glyph2));
    else if (const uint64_t k = find_table(r, "kern"))
        v = kern_table(r, k, uint32_t(glyph1), uint32_t(glyph2));
    // One read outside the file discards the value, even if a pair seemed to match.
    return r.bad ? 0 : v;
}

}  // namespace td
