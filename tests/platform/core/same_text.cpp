// In-place text equality, over the lengths where it takes another way through (bytes, two
// half words, whole words with an overlapping last one).
#include <string>

#include <gtest/gtest.h>

#include "platform/core/SameText.h"

namespace td {
namespace {

TEST(SameText, EqualOnlyWhenEveryCharacterIs) {
    for (size_t n = 0; n <= 40; ++n) {
        SCOPED_TRACE(n);
        std::string a(n, 'x'), b(n, 'x');
        for (size_t i = 0; i < n; ++i)
            a[i] = b[i] = char('a' + i % 26);
        EXPECT_TRUE(same_text(a, b));
        EXPECT_FALSE(same_text(a, b + "!"));
        for (size_t i = 0; i < n; ++i) {
            std::string c = b;
            c[i] = '#';
            EXPECT_FALSE(same_text(a, c)) << "differs at " << i;
        }
    }
}

}  // namespace
}  // namespace td
