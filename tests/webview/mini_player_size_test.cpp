// SPDX-License-Identifier: MIT
// The mini player's size and place as pure functions: 16:9 within its limits, resized from
// its edges with the opposite sides kept, first at the bottom right of the screen.
#include <gtest/gtest.h>
#include <QRect>
#include <QSize>
#include <ostream>

#include "platform/web/mini_player.h"

// Calls the sizing, resizing and first-placement functions with fixed numbers and compares whole
// sizes and rectangles, so no window is opened. The printers come first because GoogleTest looks
// for them in the namespace of QSize and QRect, which these macros open when Qt is built inside
// one. The size tests share a ratio check that allows for rounding; the drag test starts from the
// same rectangle that the placement test expects on a 1280 x 1024 screen.
QT_BEGIN_NAMESPACE
static void PrintTo(const QSize& size, std::ostream* out) {
    *out << size.width() << " x " << size.height();
}
static void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.width() << " x " << rect.height() << " at " << rect.x() << ", " << rect.y();
}
QT_END_NAMESPACE

namespace quorin {
namespace {

// 16:9 to the nearest pixel of height.
bool SixteenByNine(QSize size) {
    // Half a pixel of height is 8 in these units. 533 x 300 gives 4800 - 4797 = 3, and 888 x 500
    // gives exactly 8, so a tighter bound would reject a correct size.
    return std::abs(size.height() * 16 - size.width() * 9) <= 8;
}

TEST(MiniPlayerSizeTest, RequestsBecome16To9WithinTheLimits) {
    struct Case {
        const char* what;
        QSize requested, available, fitted;
    };
    const QSize screen(1280, 1024);
    // A side of zero or less counts as not asked, and with neither side asked the first size is
    // used. Otherwise the side implying the larger picture leads: 300 x 300 becomes 533 x 300. On
    // 3440 x 1000 the half height of 500 binds before the half width of 1720, giving 888 x 500.
    // Half of 400 x 240 cannot hold 256 x 144, and there the smallest size wins over the
    // half-screen limit.
    const Case cases[] = {
        {"the first size", {384, 216}, screen, {384, 216}},
        {"wider than 16:9: the width sets it", {400, 100}, screen, {400, 225}},
        {"taller than 16:9: the height sets it", {300, 300}, screen, {533, 300}},
        {"the width alone", {480, 0}, screen, {480, 270}},
        {"the height alone", {0, 270}, screen, {480, 270}},
        {"nothing asked", {0, 0}, screen, {384, 216}},
        {"below the smallest", {100, 50}, screen, {256, 144}},
        {"negative", {-500, -20}, screen, {384, 216}},
        {"above half the screen's width", {2000, 100}, screen, {640, 360}},
        {"above half a wide screen's height", {4000, 0}, {3440, 1000}, {888, 500}},
        {"half a full HD screen", {1920, 1080}, {1920, 1080}, {960, 540}},
        {"a screen too small for the limits: the smallest", {900, 500}, {400, 240}, {256, 144}},
    };
    for (const Case& c : cases) {
        const QSize fitted = FitMiniPlayerSize(c.requested, c.available);
        EXPECT_EQ(fitted, c.fitted) << c.what;
        EXPECT_TRUE(SixteenByNine(fitted)) << c.what;
        EXPECT_GE(fitted.width(), kMiniPlayerMinimum.width()) << c.what;
        EXPECT_GE(fitted.height(), kMiniPlayerMinimum.height()) << c.what;
    }
}

// Whatever is asked, the size is 16:9, never below the smallest, and within half the screen
// each way whenever half the screen holds the smallest.
TEST(MiniPlayerSizeTest, EverySizeIs16To9AndWithinHalfTheScreen) {
    // The smallest screen here, 1024 x 600, has a half of 512 x 300, which still holds the
    // smallest player, so both bounds can be asserted together.
    for (const QSize available : {QSize(1280, 1024), QSize(1920, 1080), QSize(3440, 1440),
                                  QSize(1024, 600), QSize(2560, 1600)}) {
        // Starts below zero and ends beyond half of the widest screen, 1720, so unasked, ordinary
        // and oversized widths are all tried.
        for (int width = -10; width <= 2600; width += 37) {
            for (int height = -10; height <= 1500; height += 53) {
                const QSize fitted = FitMiniPlayerSize({width, height}, available);
                SCOPED_TRACE(::testing::Message()
                             << width << " x " << height << " on " << available.width() << " x "
                             << available.height());
                ASSERT_TRUE(SixteenByNine(fitted)) << fitted.width() << " x " << fitted.height();
                ASSERT_GE(fitted.width(), kMiniPlayerMinimum.width());
                ASSERT_LE(fitted.width(), available.width() / 2);
                ASSERT_LE(fitted.height(), available.height() / 2);
            }
        }
    }
}

TEST(MiniPlayerSizeTest, EdgesDraggedResizeAndTheOppositeSidesStay) {
    // Its right side is at 880 + 384 = 1264 and its bottom at 792 + 216 = 1008; drags of the left
    // or top edge must keep these.
    const QRect start(880, 792, 384, 216);
    const QSize screen(1280, 1024);
    struct Case {
        const char* what;
        Qt::Edges edges;
        QPoint delta;
        QRect after;
    };
    // A single edge ignores movement along the other axis: the right edge moved by {96, 40} widens
    // to 480, and the height of 270 follows from the ratio. At a corner the side implying the
    // larger picture leads: {-96, -10} asks for 480 x 226 and gets 480 x 270, with the top at 1008
    // - 270 = 738. Dragged past the opposite corner, the player stops at the smallest size and
    // does not flip over.
    const Case cases[] = {
        {"right edge out", Qt::RightEdge, {96, 40}, {880, 792, 480, 270}},
        {"right edge in, below the smallest", Qt::RightEdge, {-300, 0}, {880, 792, 256, 144}},
        {"right edge past the left one", Qt::RightEdge, {-500, 0}, {880, 792, 256, 144}},
        {"top left corner past the other",
         Qt::TopEdge | Qt::LeftEdge,
         {500, 400},
         {880 + 384 - 256, 792 + 216 - 144, 256, 144}},
        {"left edge out", Qt::LeftEdge, {-96, 0}, {784, 792, 480, 270}},
        {"bottom edge down", Qt::BottomEdge, {30, 54}, {880, 792, 480, 270}},
        {"top edge up", Qt::TopEdge, {0, -54}, {880, 738, 480, 270}},
        {"top left corner, the width leads",
         Qt::TopEdge | Qt::LeftEdge,
         {-96, -10},
         {784, 738, 480, 270}},
        {"bottom right corner, the height leads",
         Qt::BottomEdge | Qt::RightEdge,
         {0, 54},
         {880, 792, 480, 270}},
        {"bottom right corner, beyond half the screen",
         Qt::BottomEdge | Qt::RightEdge,
         {900, 900},
         {880, 792, 640, 360}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResizeMiniPlayer(start, c.edges, c.delta, screen), c.after) << c.what;
    }
}

TEST(MiniPlayerSizeTest, FirstOpensAtTheBottomRight16PixelsIn) {
    EXPECT_EQ(DefaultMiniPlayerGeometry({0, 0, 1280, 1024}), QRect(880, 792, 384, 216));
    // Beside a panel on the left and one at the top (another screen's coordinates).
    EXPECT_EQ(DefaultMiniPlayerGeometry({1920 + 48, 32, 1920 - 48, 1080 - 32}),
              QRect(1920 + 1920 - 16 - 384, 1080 - 16 - 216, 384, 216));
}

}  // namespace
}  // namespace quorin
