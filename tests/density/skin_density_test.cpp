// SPDX-License-Identifier: MIT
// The skin on a screen of another density. CTest runs this at QT_SCALE_FACTOR 1, 1.5 and 2,
// and under Wayland on outputs of scale 1 and 2:
// every picture shown must be the one drawn for that density (not the 1x one scaled up),
// covering exactly the device pixels of its control, whose logical geometry is the 1x one.
#include <gtest/gtest.h>
#include <QImage>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "assets/skin_palette.h"
#include "platform/qt/skin_picture.h"
#include "tests/dialogs/dialogs_testing.h"

namespace quorin::testing {
namespace {

// The windows' 1-px frame.
const QRgb kFrame = qRgb(skin::kBorder.red, skin::kBorder.green, skin::kBorder.blue);

// The device pixel ratio this run is for: Qt's own scale factor times the scale of the
// compositor's output under Wayland (under_weston.sh).
double TestRatio() {
    const auto factor = [](const char* name) {
        return qEnvironmentVariable(name, QStringLiteral("1")).toDouble();
    };
    return factor("QT_SCALE_FACTOR") * factor("QUORIN_TEST_OUTPUT_SCALE");
}

// The device pixels Qt paints a child into: its logical edges scaled and rounded half up.
QRect DeviceRect(const QRect& logical, double ratio) {
    const auto at = [ratio](int v) { return static_cast<int>(std::floor(v * ratio + 0.5)); };
    return QRect(
        QPoint(at(logical.left()), at(logical.top())),
        QPoint(at(logical.left() + logical.width()) - 1, at(logical.top() + logical.height()) - 1));
}

// The file drawn for a density, spelled out here rather than taken from the loading code.
QImage Drawn(std::string_view asset, double density) {
    QString name = QString::fromLatin1(asset.data(), static_cast<qsizetype>(asset.size()));
    if (density != 1.0)
        name.insert(name.lastIndexOf(QLatin1Char('.')), QStringLiteral("@%1x").arg(density));
    return QImage(QStringLiteral(":/assets/") + name).convertToFormat(QImage::Format_RGB32);
}

QImage Shot(QWidget* window) {
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of `shot` inside `area` that differ from `picture` laid at area's top-left corner,
// with a tolerance per channel; pixels in `skip` are left out.
struct Comparison {
    int compared = 0;
    int differing = 0;
};
Comparison Compare(const QImage& shot, const QImage& picture, QPoint at, const QRegion& skip = {},
                   int tolerance = 0) {
    Comparison result;
    const QRect area = QRect(at, picture.size()) & shot.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (skip.contains(QPoint(x, y))) continue;
            ++result.compared;
            const QRgb a = shot.pixel(x, y), b = picture.pixel(x - at.x(), y - at.y());
            result.differing += std::abs(qRed(a) - qRed(b)) > tolerance ||
                                std::abs(qGreen(a) - qGreen(b)) > tolerance ||
                                std::abs(qBlue(a) - qBlue(b)) > tolerance;
        }
    }
    return result;
}

class SkinDensityTest : public PortalTest {
  protected:
    void SetUp() override {
        PortalTest::SetUp();
        ratio = TestRatio();
        ASSERT_DOUBLE_EQ(portal->devicePixelRatioF(), ratio) << "the scale did not apply";
        // Only densities that are drawn are checked pixel for pixel; the policy picks them.
        ASSERT_EQ(PictureDensityFor(ratio, kPictureDensities), ratio);
        // The pointer may still be where an earlier test on this display left it, over a title
        // button, which would then show its mouse-over picture: park it outside the window.
        QCursor::setPos(portal->mapToGlobal(QPoint(-50, -50)));
        EXPECT_TRUE(WaitUntil(
            [&] {
                const auto children = portal->findChildren<QWidget*>();
                return std::none_of(children.begin(), children.end(),
                                    [](const QWidget* child) { return child->underMouse(); });
            },
            5000))
            << "a control still has the pointer over it";
    }

    // The window shows its background picture for this density wherever no child covers it,
    // and that is not what the 1x picture scaled up would show.
    void ExpectBackground(SkinWindow* window, const WindowDefinition& definition) {
        const QImage shot = Shot(window);
        const QSize logical(definition.width, definition.height);
        ASSERT_EQ(shot.size(), DeviceRect(QRect(QPoint(), logical), ratio).size());
        const QImage picture = Drawn(definition.background, ratio);
        ASSERT_FALSE(picture.isNull());
        QRegion covered;
        for (const QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible()) covered += DeviceRect(child->geometry(), ratio);
        const Comparison own = Compare(shot, picture, {}, covered);
        EXPECT_GT(own.compared, shot.width() * shot.height() / 40);  // the strips at least
        EXPECT_EQ(own.differing, 0) << "of " << own.compared;
        if (ratio == 1.0) return;
        const QImage low = Drawn(definition.background, 1.0);
        const QSize scaled = low.size() * ratio;
        for (const Qt::TransformationMode mode :
             {Qt::FastTransformation, Qt::SmoothTransformation}) {
            const Comparison upscaled =
                Compare(shot, low.scaled(scaled, Qt::IgnoreAspectRatio, mode), {}, covered);
            EXPECT_GT(upscaled.differing, own.compared / 100) << "mode " << mode;
        }
    }

    // Each pictured button keeps its defined logical geometry and hit area, and shows the
    // normal picture for this density over exactly its device pixels.
    void ExpectPicturedButtons(SkinWindow* window, const WindowDefinition& definition) {
        const QImage shot = Shot(window);
        int buttons = 0;
        for (const ControlDefinition& control : definition.controls) {
            if (control.kind != ControlKind::ImageButton &&
                control.kind != ControlKind::SkinnedPushButton)
                continue;
            ++buttons;
            const QString name = FromGbk(control.name);
            SCOPED_TRACE(name.toStdString());
            QWidget* button = window->findChild<QWidget*>(name);
            ASSERT_NE(button, nullptr);
            const QRect logical(control.left, control.top, control.width, control.height);
            EXPECT_EQ(button->geometry(), logical);
            for (const QPoint corner : {logical.topLeft(), logical.topRight(), logical.bottomLeft(),
                                        logical.bottomRight()})
                EXPECT_EQ(window->childAt(corner), button) << corner.x() << "," << corner.y();
            for (const QPoint outside :
                 {logical.topLeft() - QPoint(1, 0), logical.bottomRight() + QPoint(1, 0)})
                EXPECT_NE(window->childAt(outside), button) << outside.x() << "," << outside.y();

            const QRect device = DeviceRect(logical, ratio);
            const QImage picture = Drawn(control.pictures[0], ratio);
            ASSERT_FALSE(picture.isNull());
            if (control.kind == ControlKind::ImageButton) {
                // The picture is cut to the control's device pixels: no row or column of it is
                // lost, none of the window shows through.
                const QRect cut = DeviceRect(QRect(QPoint(), window->size()), ratio);
                EXPECT_EQ(picture.size(), (device & cut).size());
                const Comparison shown = Compare(shot, picture, device.topLeft());
                EXPECT_EQ(shown.differing, 0) << "of " << shown.compared;
            } else {
                // The face is tinted by the state colour and the caption is drawn on it: its
                // outer ring, where the rounded frame is, is the face multiplied by the colour.
                const Rgb tint = control.stateColors[0];
                QImage tinted = picture;
                for (int y = 0; y < tinted.height(); ++y)
                    for (int x = 0; x < tinted.width(); ++x) {
                        const QRgb p = tinted.pixel(x, y);
                        tinted.setPixel(x, y,
                                        qRgb(qRed(p) * tint.red / 255, qGreen(p) * tint.green / 255,
                                             qBlue(p) * tint.blue / 255));
                    }
                const int ring = static_cast<int>(2 * ratio);
                const QRegion inside = device.adjusted(ring, ring, -ring, -ring);
                EXPECT_EQ(picture.size(), device.size());
                const Comparison shown = Compare(shot, tinted, device.topLeft(), inside, 1);
                EXPECT_GT(shown.compared, 0);
                EXPECT_EQ(shown.differing, 0) << "of " << shown.compared;
            }
        }
        EXPECT_GT(buttons, 0);
    }

    double ratio = 1.0;
};

TEST_F(SkinDensityTest, MainWindowShowsThePicturesOfItsDensity) {
    ExpectBackground(portal, MainWindowDefinition());
    ExpectPicturedButtons(portal, MainWindowDefinition());
}

// The pointer over a title button shows its mouse-over picture for this density.
TEST_F(SkinDensityTest, MouseOverPicturesAreOfTheDensity) {
    for (const ControlDefinition& control : MainWindowDefinition().controls) {
        if (control.kind != ControlKind::ImageButton) continue;
        const QString name = FromGbk(control.name);
        SCOPED_TRACE(name.toStdString());
        QWidget* button = portal->findChild<QWidget*>(name);
        ASSERT_NE(button, nullptr);
        const QImage hover = Drawn(control.pictures[1], ratio);
        ASSERT_FALSE(hover.isNull());
        const QRect device = DeviceRect(button->geometry(), ratio);
        QCursor::setPos(button->mapToGlobal(button->rect().center()));
        Comparison shown;
        EXPECT_TRUE(WaitUntil(
            [&] {
                shown = Compare(Shot(portal), hover, device.topLeft());
                return shown.differing == 0;
            },
            5000))
            << shown.differing << " of " << shown.compared << " differ";
    }
    QCursor::setPos(portal->mapToGlobal(QPoint(300, 300)));
}

// The picture is picked each time it is drawn, by the ratio of what it is drawn on: a window
// rendered into an image of another density draws that density's pictures.
TEST_F(SkinDensityTest, PicturesArePickedWhenPainted) {
    const WindowDefinition& definition = MainWindowDefinition();
    for (const double other : kPictureDensities) {
        if (other == ratio) continue;
        SCOPED_TRACE(other);
        const QRect device = DeviceRect(QRect(QPoint(), portal->size()), other);
        QImage target(device.size(), QImage::Format_RGB32);
        target.setDevicePixelRatio(other);
        target.fill(Qt::white);
        portal->render(&target, {}, {}, QWidget::DrawWindowBackground);  // the window alone
        const QImage picture = Drawn(definition.background, other);
        ASSERT_EQ(picture.size(), target.size());
        const Comparison shown = Compare(target, picture, {});
        EXPECT_EQ(shown.differing, 0) << "of " << shown.compared;
    }
}

TEST_F(SkinDensityTest, AboutWindowShowsThePicturesOfItsDensity) {
    driver.Expect(IsWindowNamed("AboutWindow"), [&](QWidget*) {
        SkinWindow* about = host.window(WindowId::About);
        ASSERT_NE(about, nullptr);
        ExpectBackground(about, AboutWindowDefinition());
        ExpectPicturedButtons(about, AboutWindowDefinition());
        host.CloseWindow(WindowId::About);
    });
    host.LoadWindowModal(AboutWindowDefinition());
    EXPECT_TRUE(driver.acted());
    EXPECT_FALSE(driver.rescued());
}

// The exit window's picture is one logical column wider than the window: at every density
// that column is cut and the frame before it shows as the window's right edge.
TEST_F(SkinDensityTest, ExitWindowShowsThePicturesOfItsDensityWithItsLastColumnCut) {
    driver.Expect(IsWindowNamed("ExitConfirmWindow"), [&](QWidget*) {
        SkinWindow* exit = host.window(WindowId::ExitConfirm);
        ASSERT_NE(exit, nullptr);
        const WindowDefinition& definition = ExitConfirmWindowDefinition();
        const QImage picture = Drawn(definition.background, ratio);
        const QImage shot = Shot(exit);
        EXPECT_EQ(picture.width(), DeviceRect(QRect(0, 0, definition.width + 1, 1), ratio).width());
        EXPECT_LT(shot.width(), picture.width());
        ExpectBackground(exit, definition);
        ExpectPicturedButtons(exit, definition);
        for (const int y : {40, 100, 170}) {
            const int row = static_cast<int>(y * ratio);
            EXPECT_EQ(shot.pixel(shot.width() - 1, row), kFrame)
                << "no frame on the right at " << y;
            EXPECT_NE(shot.pixel(shot.width() - 1 - static_cast<int>(std::ceil(ratio)) - 1, row),
                      kFrame)
                << "the frame is wider than a logical pixel at " << y;
        }
        host.CloseWindow(WindowId::ExitConfirm);
    });
    host.LoadWindowModal(ExitConfirmWindowDefinition());
    EXPECT_TRUE(driver.acted());
    EXPECT_FALSE(driver.rescued());
}

}  // namespace
}  // namespace quorin::testing
