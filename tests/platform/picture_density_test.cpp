// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "platform/qt/skin_picture.h"

namespace quorin {
namespace {

// Which drawn density a screen's device pixel ratio gets: never one below the ratio (that
// would be scaled up and blur) unless nothing larger is drawn.
TEST(PictureDensityTest, SmallestDrawnDensityNotBelowTheRatio) {
    const std::vector<double> all{1.0, 1.5, 2.0};
    const std::vector<double> noOneAndAHalf{1.0, 2.0};
    const std::vector<double> onlyOne{1.0};
    const std::vector<double> onlyTwo{2.0};
    struct Case {
        double ratio;
        const std::vector<double>& drawn;
        double expected;
    };
    const Case cases[] = {
        {1.0, all, 1.0},
        {1.25, all, 1.5},
        {1.5, all, 1.5},
        {1.75, all, 2.0},
        {2.0, all, 2.0},
        {2.5, all, 2.0},
        {3.0, all, 2.0},
        {0.75, all, 1.0},
        {1.01, all, 1.0},
        {1.49, all, 1.5},
        {1.02, all, 1.5},
        {2.01, all, 2.0},
        {1.25, noOneAndAHalf, 2.0},
        {1.5, noOneAndAHalf, 2.0},
        {2.0, onlyOne, 1.0},
        {1.0, onlyTwo, 2.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PictureDensityFor(c.ratio, c.drawn), c.expected)
            << "ratio " << c.ratio << " from " << c.drawn.size() << " densities";
    }
}

// A skin picture loads every density the generator drew; each covers the 1x logical size.
TEST(PictureDensityTest, PictureLoadsEveryDrawnDensity) {
    const SkinPicture picture = SkinPicture::Load("main_background.bmp");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(698, 498));
    struct Case {
        double ratio;
        double density;
        QSize pixels;
    };
    const Case cases[] = {
        {1.0, 1.0, {698, 498}},   {1.25, 1.5, {1047, 747}}, {1.5, 1.5, {1047, 747}},
        {1.75, 2.0, {1396, 996}}, {2.0, 2.0, {1396, 996}},  {3.0, 2.0, {1396, 996}},
    };
    for (const Case& c : cases) {
        const QPixmap pixmap = picture.forRatio(c.ratio);
        EXPECT_EQ(pixmap.devicePixelRatio(), c.density) << c.ratio;
        EXPECT_EQ(pixmap.size(), c.pixels) << c.ratio;
    }
    EXPECT_TRUE(SkinPicture::Load("no_such_picture.bmp").isNull());
    EXPECT_TRUE(SkinPicture::Load("no_such_picture.bmp").forRatio(2.0).isNull());
}

}  // namespace
}  // namespace quorin
