// Pixel checks of the drawing families, blend modes and drawing state.
#include "KitFixture.h"

using namespace kittest;

TEST_F(KitTest, BoxAndClearFillExactPixels)
{
    EXPECT_EQ(Px(0, 0), kBlack);
    EXPECT_EQ(DrawBox(2, 3, 6, 8, GetColor(255, 0, 0), TRUE), 0);
    EXPECT_EQ(Px(2, 3), kRed);
    EXPECT_EQ(Px(5, 7), kRed);
    EXPECT_EQ(Px(6, 7), kBlack); // right and bottom edges are exclusive
    EXPECT_EQ(Px(5, 8), kBlack);
    EXPECT_EQ(Px(1, 3), kBlack);
}
