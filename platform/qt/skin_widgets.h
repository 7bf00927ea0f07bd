// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>

#include "platform/qt/skin_picture.h"

class QStackedWidget;
class QTabBar;

namespace quorin {

// A frameless window drawn with its background picture, unscaled from the top-left corner
// (a picture larger than the window is cut, never squeezed), at the density of its screen.
// Dragging any point of the surface that is not a control moves the window. A close request
// from the desktop, or Esc in a dialog, calls `onCloseRequest` instead of closing; only
// `closeForReal` closes.
class SkinWindow : public QWidget {
    Q_OBJECT
  public:
    SkinWindow(SkinPicture background, bool dialog, QWidget* parent = nullptr);

    std::function<void()> onCloseRequest;
    void closeForReal();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    SkinPicture background_;
    bool dialog_;
    bool closing_ = false;
};

// A caption drawn over the window's background, always as plain text, on one line.
class SkinLabel : public QLabel {
    Q_OBJECT
  public:
    explicit SkinLabel(QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A borderless button drawn only with its pictures: normal, mouse-over, pressed, disabled.
// A missing pressed picture is the mouse-over (or normal) one, darkened; a missing disabled
// picture is the normal one in grey.
class ImageButton : public QAbstractButton {
    Q_OBJECT
  public:
    ImageButton(std::array<SkinPicture, 4> pictures, QWidget* parent);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::array<SkinPicture, 4> pictures_;
};

// A push button drawn with a face picture and its caption on top, with the hand cursor.
// The three skin colours tint the face: normal, mouse-over, pressed (the caption also moves
// one pixel down and right while pressed).
class SkinnedPushButton : public QPushButton {
    Q_OBJECT
  public:
    SkinnedPushButton(SkinPicture face, std::array<QColor, 3> stateColors, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    SkinPicture face_;
    std::array<QColor, 3> stateColors_;
};

// Tabs along the top, `tabBarHeight` pixels high, and below them the current page. Pages are plain
// widgets; their children are placed relative to the tab control's own top-left corner,
// as the window definitions give them.
class SkinTabControl : public QWidget {
    Q_OBJECT
  public:
    SkinTabControl(const QStringList& captions, const QFont& font, int tabBarHeight,
                   QWidget* parent);
    QWidget* page(int index) const;  // 0-based
    QTabBar* tabBar() const { return tabBar_; }
    int tabBarHeight() const { return tabBarHeight_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    int tabBarHeight_;
    QTabBar* tabBar_;
    QStackedWidget* pages_;
};

}  // namespace quorin
