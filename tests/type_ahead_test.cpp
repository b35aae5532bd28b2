// The keys typed ahead of the game, which every front end hands over as it
// reads them: kept in the order typed, a burst beyond the limit dropped
// (not the oldest), and nothing left after Ctrl+Break.
#include "console/type_ahead.h"

#include <gtest/gtest.h>

namespace crawlie {
namespace {

TEST(TypeAhead, KeepsTheFirstSixtyFourInOrderAndDropsTheRest) {
    TypeAhead keys;
    for (int i = 0; i < 70; ++i) EXPECT_EQ(keys.hand(std::to_string(i)), i < 64) << "key " << i;
    EXPECT_EQ(keys.size(), TypeAhead::kMostWaiting);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(keys.take(), std::to_string(i));
    EXPECT_EQ(keys.take(), std::nullopt);
    // Taken, a key makes room for one more.
    EXPECT_TRUE(keys.hand(std::string{'\0', 72}));
    EXPECT_EQ(keys.take(), (std::string{'\0', 72}));
}

// Keys taken make room for as many more, which come after the rest.
TEST(TypeAhead, KeysTakenMakeRoomAtTheBack) {
    TypeAhead keys;
    for (int i = 0; i < 64; ++i) keys.hand(std::to_string(i));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(keys.take(), std::to_string(i));
    for (int i = 64; i < 74; ++i) EXPECT_TRUE(keys.hand(std::to_string(i))) << "key " << i;
    EXPECT_FALSE(keys.hand("74"));
    for (int i = 10; i < 74; ++i) EXPECT_EQ(keys.take(), std::to_string(i));
    EXPECT_TRUE(keys.empty());
}

TEST(TypeAhead, ClearedItHasRoomForAWholeBurstAgain) {
    TypeAhead keys;
    for (int i = 0; i < 64; ++i) keys.hand("x");
    EXPECT_FALSE(keys.hand("y"));
    keys.clear();
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(keys.take(), std::nullopt);
    for (int i = 0; i < 64; ++i) EXPECT_TRUE(keys.hand("z")) << "key " << i;
}

}  // namespace
}  // namespace crawlie
