/*
 * Finds the known name nearest to a misspelt one by edit distance and words it as a hint for a
 * message.
 */
#include "platform/scene/Suggest.h"

#include <algorithm>
#include <cctype>

namespace td {

int edit_distance(std::string_view a, std::string_view b) {
    auto same = [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    };
    const size_t n = a.size(), m = b.size();
    // Three rows: the swap of two neighbours looks two rows back.
    std::vector<int> before(m + 1), prev(m + 1), cur(m + 1);
    for (size_t j = 0; j <= m; ++j)
        prev[j] = int(j);
    for (size_t i = 1; i <= n; ++i) {
        cur[0] = int(i);
        for (size_t j = 1; j <= m; ++j) {
            const int change = same(a[i - 1], b[j - 1]) ? 0 : 1;
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + change});
            // A swap adds one edit to the distance before both letters, so "paly" is one from
            // "play", not two.
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
                cur[j] = std::min(cur[j], before[j - 2] + 1);
        }
        // Rotation: prev becomes the row just filled, before the one above it; cur is overwritten
        // next.
        before.swap(prev);
        prev.swap(cur);
    }
    return prev[m];
}

std::string closest_name(std::string_view word, const std::vector<std::string>& names) {
    // Integer division: up to seven letters allow one edit, eight allow two.
    const int allowed = std::max<int>(1, int(word.size()) / 4);
    std::string best;
    int best_d = allowed + 1;
    for (const std::string& n : names) {
        if (n == word) continue;
        const int d = edit_distance(word, n);
        // A tie keeps the earlier name; replacing a one-letter word costs its whole length and is
        // refused.
        if (d < best_d && d < int(std::max(word.size(), n.size()))) {
            best_d = d;
            best = n;
        }
    }
    return best;
}

std::string did_you_mean(std::string_view word, const std::vector<std::string>& names) {
    std::string best = closest_name(word, names);
    return best.empty() ? "" : " (did you mean '" + best + "'?)";
}

}  // namespace td
