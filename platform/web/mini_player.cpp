// SPDX-License-Identifier: MIT
#include "platform/web/mini_player.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <utility>

#include "app/product.h"
#include "platform/qt/controls/controls.h"
#include "platform/web/borrowing_window.h"
#include "platform/web/heard_page.h"
#include "platform/web/key_table.h"
#include "platform/web/page_script.h"
#include "platform/web/page_words.h"
#include "platform/web/portal_web_view.h"

namespace quorin {
namespace {

// The border: the skin's window frame outside and the title strip's light blue inside (the top
// of its upper half), one pixel each.
constexpr int kBorder = 2;
constexpr QColor kFrameOuter = FromSkin(skin::kBorder);
constexpr QColor kFrameInner = FromSkin(skin::kTitleUpper.top);
// How close to the window's edge a press resizes instead of moving: the border alone is too
// thin to find with the pointer.
constexpr int kGrip = 6;
constexpr int kStripHeight = 24;

// The strip in the title strip's colours (from the top of its upper half to the bottom of its
// lower, and its bottom line), the glyphs' colours, the hover box, the accent of a button that
// is on and the close button's red of the skin, a little translucent over the picture.
constexpr char kStripStyle[] = R"css(
QFrame#miniPlayerStrip {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);
    border-bottom: 1px solid %3;
}
QToolButton {
    color: %4; background: transparent; border: 1px solid transparent;
    border-radius: 3px; padding: 0px 6px; font-size: 12px;
}
QToolButton:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %5, stop:1 %6);
    border-color: %7; color: %8;
}
QToolButton:checked { color: %9; }
QToolButton#miniPlayerClose { font-size: 15px; padding: 0px 5px; }
QToolButton#miniPlayerClose:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %10, stop:1 %11);
    border-color: %12;
}
)css";

QString StripStyle() {
    const auto rgb = [](skin::Colour colour, int alpha = 255) {
        return QStringLiteral("rgba(%1, %2, %3, %4)")
            .arg(colour.red)
            .arg(colour.green)
            .arg(colour.blue)
            .arg(alpha);
    };
    constexpr int kOverPicture = 230;
    return QString::fromUtf8(kStripStyle)
        .arg(rgb(skin::kTitleUpper.top, kOverPicture), rgb(skin::kTitleLower.bottom, kOverPicture),
             rgb(skin::kTitleBottomLine), rgb(skin::kGlyph), rgb(skin::kHoverBox.top),
             rgb(skin::kHoverBox.bottom), rgb(skin::kHoverBorder), rgb(skin::kGlyphHover),
             rgb(skin::kAccent))
        .arg(rgb(skin::kCloseRed.top), rgb(skin::kCloseRed.bottom), rgb(skin::kCloseRedBorder));
}

// The picture's script, in every frame, in the portal's own world, with a secret of its own.
QWebEngineScript MiniPictureScript() {
    return PageScript(
        QStringLiteral("quorin-mini-picture"),
        ScriptText(u"mini_picture.js")
            .replace(QStringLiteral("@QUORIN_PICTURE_SECRET@"), ScriptSecret()),
        {QWebEngineScript::DocumentCreation, QWebEngineScript::ApplicationWorld, true});
}

Qt::Edges EdgesAt(QPoint point, QSize size) {
    Qt::Edges edges;
    if (point.x() < kGrip) edges |= Qt::LeftEdge;
    if (point.x() >= size.width() - kGrip) edges |= Qt::RightEdge;
    if (point.y() < kGrip) edges |= Qt::TopEdge;
    if (point.y() >= size.height() - kGrip) edges |= Qt::BottomEdge;
    return edges;
}

Qt::CursorShape CursorFor(Qt::Edges edges) {
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    if ((left && top) || (right && bottom)) return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom)) return Qt::SizeBDiagCursor;
    if (left || right) return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

QRect AvailableAround(const QWidget* widget) {
    QScreen* screen = widget->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(QPoint(0, 0), kMiniPlayerSize * 4);
}

}  // namespace

QSize FitMiniPlayerSize(QSize requested, QSize available) {
    const int halfHeight = available.height() / 2;
    const int largest =
        std::max(kMiniPlayerMinimum.width(), std::min(available.width() / 2, halfHeight * 16 / 9));
    int width = std::max(requested.width(), 0);
    if (requested.height() > 0) width = std::max(width, (requested.height() * 16 + 4) / 9);
    if (width == 0) width = kMiniPlayerSize.width();
    width = std::clamp(width, kMiniPlayerMinimum.width(), largest);
    return {width, (width * 9 + 8) / 16};
}

QRect ResizeMiniPlayer(QRect start, Qt::Edges edges, QPoint delta, QSize available) {
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    const int width = start.width() + ((edges & Qt::RightEdge)  ? delta.x()
                                       : (edges & Qt::LeftEdge) ? -delta.x()
                                                                : 0);
    const int height = start.height() + ((edges & Qt::BottomEdge) ? delta.y()
                                         : (edges & Qt::TopEdge)  ? -delta.y()
                                                                  : 0);
    // Dragged past the opposite side: the smallest (a side of 0 would not be asked for).
    const QSize size = FitMiniPlayerSize(
        QSize(horizontal ? std::max(width, 1) : 0, vertical ? std::max(height, 1) : 0), available);
    const int x = (edges & Qt::LeftEdge) ? start.x() + start.width() - size.width() : start.x();
    const int y = (edges & Qt::TopEdge) ? start.y() + start.height() - size.height() : start.y();
    return {QPoint(x, y), size};
}

QRect DefaultMiniPlayerGeometry(QRect available) {
    const QSize size = FitMiniPlayerSize(kMiniPlayerSize, available.size());
    return {available.x() + available.width() - kMiniPlayerInset - size.width(),
            available.y() + available.height() - kMiniPlayerInset - size.height(), size.width(),
            size.height()};
}

// The small window: the view inside a thin border, the strip over its top while the pointer
// is on the window. The picture is worked with the pointer here (move, resize, double-click);
// every other event goes to the page.
class MiniPlayerWindow final : public BorrowingWindow {
  public:
    struct Actions {
        std::function<void(bool)> setOnTop;
        std::function<void()> toggleSound;
    };

    MiniPlayerWindow(const PageWords& words, Actions actions, QWidget* keysTo,
                     std::function<void()> goBack)
        : BorrowingWindow(nullptr, keysTo, std::move(goBack)), actions_(std::move(actions)) {
        setObjectName(QStringLiteral("miniPlayer"));
        setMinimumSize(kMiniPlayerMinimum);

        strip_ = new QFrame(this);
        strip_->setObjectName(QStringLiteral("miniPlayerStrip"));
        strip_->setStyleSheet(StripStyle());
        QFont font = strip_->font();
        font.setFamilies(QStringList{font.family()} + CjkFallbackFaces());
        strip_->setFont(font);
        strip_->installEventFilter(this);
        strip_->setMouseTracking(true);  // its top edge resizes too, and says so on hover
        auto* row = new QHBoxLayout(strip_);
        row->setContentsMargins(4, 1, 2, 1);
        row->setSpacing(2);
        const auto button = [&](const char* name, const QString& text, const QString& tip) {
            auto* b = new QToolButton(strip_);
            b->setObjectName(QLatin1String(name));
            b->setText(text);
            b->setToolTip(tip);
            b->setAccessibleName(tip);
            b->setFocusPolicy(Qt::NoFocus);  // the keys stay in the page
            b->setCursor(Qt::PointingHandCursor);
            b->setAutoRaise(true);
            return b;
        };
        QToolButton* back = button("miniPlayerBack", words.miniPlayerBack, words.miniPlayerBackTip);
        onTop_ = button("miniPlayerOnTop", words.miniPlayerOnTop, words.miniPlayerOnTopTip);
        onTop_->setCheckable(true);
        onTop_->setVisible(MiniPlayer::OnTopOffered());
        mute_ = button("miniPlayerMute", words.miniPlayerMute, words.miniPlayerMuteTip);
        mute_->setCheckable(true);
        QToolButton* close =
            button("miniPlayerClose", words.miniPlayerClose, words.miniPlayerCloseTip);
        row->addWidget(back);
        row->addStretch(1);
        row->addWidget(onTop_);
        row->addWidget(mute_);
        row->addWidget(close);
        connect(back, &QToolButton::clicked, this, &MiniPlayerWindow::leave);
        connect(close, &QToolButton::clicked, this, &MiniPlayerWindow::leave);
        connect(onTop_, &QToolButton::clicked, this, [this](bool on) { actions_.setOnTop(on); });
        connect(mute_, &QToolButton::clicked, this, [this] { actions_.toggleSound(); });
        strip_->hide();
    }

    // The view is about to leave: no resize cursor stays on it.
    void forgetCursor() {
        if (cursorSetOn_ && cursorSetOn_ != strip_) cursorSetOn_->unsetCursor();
        cursorSetOn_ = nullptr;
    }

    void showOnTop(bool on) { onTop_->setChecked(on); }
    void showSoundOff(bool off) { mute_->setChecked(off); }

  protected:
    QRect viewArea() const override {
        return rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
    }

    void viewPlaced() override {
        if (view()) view()->stackUnder(strip_);
        strip_->setGeometry(kBorder, kBorder, width() - 2 * kBorder, kStripHeight);
        strip_->raise();
    }

    // Esc (when the shortcut did not take it) and Ctrl+Shift+M go back; the rest go on to the
    // portal's window, as from full screen.
    bool leavesOn(const QKeyEvent& key) const override {
        return BorrowingWindow::leavesOn(key) ||
               PageKeyFor(key.key(), key.modifiers(), KeyPlace::InPage).action ==
                   PageKeyAction::MiniPlayer;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(kFrameOuter);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setPen(kFrameInner);
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }

    // Every size is made 16:9 within the limits, whoever asked for it.
    void resizeEvent(QResizeEvent* event) override {
        BorrowingWindow::resizeEvent(event);
        const QSize fitted = FitMiniPlayerSize(size(), AvailableAround(this).size());
        if (fitted != size())
            QMetaObject::invokeMethod(
                this, [this] { resize(FitMiniPlayerSize(size(), AvailableAround(this).size())); },
                Qt::QueuedConnection);
    }

    void enterEvent(QEnterEvent*) override { showStrip(true); }
    void leaveEvent(QEvent*) override {
        if (gesture_ == Gesture::None) showStrip(false);
    }

    bool surfaceEvent(QWidget* widget, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
                return pointer(widget, static_cast<QMouseEvent*>(event));
            default:
                return false;
        }
    }

  private:
    enum class Gesture { None, Pressed, Moving, Resizing };

    void showStrip(bool shown) {
        if (strip_->isVisible() == shown) return;
        strip_->setVisible(shown);
        if (shown) strip_->raise();
    }

    // The left button works the window; the others go to the page (its menu).
    bool pointer(QWidget* widget, QMouseEvent* event) {
        const QPoint global = event->globalPosition().toPoint();
        const QPoint inWindow = mapFromGlobal(global);
        switch (event->type()) {
            case QEvent::MouseMove:
                if (gesture_ == Gesture::None) {
                    showStrip(true);
                    // Near the edges the pointer says it resizes, and the page does not see it.
                    const Qt::Edges edges = EdgesAt(inWindow, size());
                    if (edges) {
                        widget->setCursor(CursorFor(edges));
                        cursorSetOn_ = widget;
                        return true;
                    }
                    if (cursorSetOn_ == widget) widget->unsetCursor();
                    cursorSetOn_ = nullptr;
                    return false;
                }
                if (!(event->buttons() & Qt::LeftButton)) {
                    gesture_ = Gesture::None;
                    return false;
                }
                if (gesture_ == Gesture::Resizing) {
                    setGeometry(ResizeMiniPlayer(pressGeometry_, edges_, global - pressGlobal_,
                                                 AvailableAround(this).size()));
                } else if (gesture_ == Gesture::Pressed &&
                           (global - pressGlobal_).manhattanLength() >=
                               QApplication::startDragDistance()) {
                    // The desktop moves the window where it can (X11 with a window manager,
                    // Wayland); elsewhere the window follows the pointer.
                    if (windowHandle() && windowHandle()->startSystemMove())
                        gesture_ = Gesture::None;
                    else
                        gesture_ = Gesture::Moving;
                }
                if (gesture_ == Gesture::Moving)
                    move(pressGeometry_.topLeft() + (global - pressGlobal_));
                return true;
            case QEvent::MouseButtonPress:
                if (event->button() != Qt::LeftButton) return false;
                pressGlobal_ = global;
                pressGeometry_ = geometry();
                edges_ = EdgesAt(inWindow, size());
                gesture_ = edges_ ? Gesture::Resizing : Gesture::Pressed;
                return true;
            case QEvent::MouseButtonRelease:
                if (event->button() != Qt::LeftButton) return false;
                gesture_ = Gesture::None;
                return true;
            case QEvent::MouseButtonDblClick:
                if (event->button() != Qt::LeftButton) return false;
                gesture_ = Gesture::None;
                leave();
                return true;
            default:
                return false;
        }
    }

    Actions actions_;
    QFrame* strip_ = nullptr;
    QToolButton* onTop_ = nullptr;
    QToolButton* mute_ = nullptr;
    Gesture gesture_ = Gesture::None;
    QPoint pressGlobal_;
    QRect pressGeometry_;
    Qt::Edges edges_;
    QPointer<QWidget> cursorSetOn_;  // the widget showing a resize cursor
};

MiniPlayer::MiniPlayer(PortalWebView* view, HeardPage& heard, const PageWords& words,
                       std::function<void()> back, QObject* parent)
    : QObject(parent), view_(view), heard_(heard), words_(words), back_(std::move(back)) {
    view->page()->scripts().insert(MiniPictureScript());
    // A page loaded anew while here (a reload, a crash) shows only its picture too.
    connect(view->page(), &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (ok && isOpen()) runPicture(QStringLiteral("enter"));
    });
    connect(&heard, &HeardPage::soundOffChanged, this, [this](bool off) {
        if (window_) window_->showSoundOff(off);
    });
    // Gone while here (the program's end tears the pages down): the window goes too, and
    // nothing is shown again.
    connect(view, &QObject::destroyed, this, [this] {
        if (window_) window_->deleteLater();
        window_ = nullptr;
    });
}

MiniPlayer::~MiniPlayer() {
    // With the view in it, when it is there; the view's end, which the window's brings, finds
    // no window of ours any more (mid-destruction it is no MiniPlayerWindow).
    const QPointer<MiniPlayerWindow> window = std::exchange(window_, nullptr);
    delete window.data();
}

PortalWebView* MiniPlayer::view() const {
    return view_;
}

bool MiniPlayer::isOpen() const {
    return window_ != nullptr;
}

QWidget* MiniPlayer::window() const {
    return window_;
}

bool MiniPlayer::OnTopOffered() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool MiniPlayer::placeFits(const QRect& place) const {
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&](QScreen* screen) {
        return screen->availableGeometry().intersected(place).size().width() >=
                   kMiniPlayerMinimum.width() / 2 &&
               screen->availableGeometry().intersected(place).size().height() >=
                   kMiniPlayerMinimum.height() / 2;
    });
}

void MiniPlayer::open() {
    if (window_ || !view_) return;
    QWidget* home = view_->window();
    portal_ = home != view_ ? home : nullptr;
    if (portal_) portalGeometry_ = portal_->geometry();

    auto* window =
        new MiniPlayerWindow(words_,
                             {.setOnTop = [this](bool on) { setOnTop(on); },
                              .toggleSound = [this] { heard_.setSoundOff(!heard_.soundOff()); }},
                             portal_, back_);
    window_ = window;
    // The product's name and the portal's word for the small window, never the page's title:
    // a page could otherwise call this frameless window that stays on top whatever it likes (a
    // dialog of the desktop, say). The word tells it from the portal's window, which bears the
    // product's name alone, in the desktop's window list and to a screen reader.
    window->setWindowTitle(QStringLiteral(QUORIN_PRODUCT_TITLE " - ") + words_.miniPlayer);
    window->setGeometry(
        place_ && placeFits(*place_) ? *place_ : DefaultMiniPlayerGeometry(AvailableAround(home)));
    window->take(view_);
    window->showSoundOff(heard_.soundOff());
    setOnTop(OnTopOffered());
    showAgain();
    if (portal_) portal_->hide();
    runPicture(QStringLiteral("enter"));
    Q_EMIT openChanged(true);
}

void MiniPlayer::hideWhileFullScreen() {
    if (window_) window_->hide();
}

void MiniPlayer::showAgain() {
    if (!window_) return;
    window_->placeView();
    window_->show();
    window_->raise();
    window_->activateWindow();
    if (view_) view_->setFocus();
}

bool MiniPlayer::isActive() const {
    return window_ && window_->isActiveWindow();
}

void MiniPlayer::close(bool activatePortal) {
    if (!window_) return;
    MiniPlayerWindow* window = window_;
    window_ = nullptr;
    place_ = window->geometry();
    if (view_) {
        runPicture(QStringLiteral("leave"));
        window->forgetCursor();
        window->giveBack();
    }
    if (portal_) {
        portal_->show();
        if (portal_->geometry().topLeft() != portalGeometry_.topLeft())
            portal_->move(portalGeometry_.topLeft());
        portal_->raise();
        if (activatePortal) {
            portal_->activateWindow();
            if (view_ && view_->isVisible())
                view_->setFocus();
            else
                portal_->setFocus();
        }
    }
    window->hide();
    window->deleteLater();
    Q_EMIT openChanged(false);
}

void MiniPlayer::setOnTop(bool on) {
    if (!window_) return;
    on = on && OnTopOffered();
    window_->showOnTop(on);
    Qt::WindowFlags flags = window_->windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == on) return;
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    // Told to the window system as it is, without hiding the window (setWindowFlags would).
    if (QWindow* handle = window_->windowHandle()) {
        window_->overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        window_->setWindowFlags(flags);
    }
}

void MiniPlayer::runPicture(const QString& call) {
    if (!view_) return;
    view_->page()->runJavaScript(
        QStringLiteral("window.quorinMiniPicture && window.quorinMiniPicture.%1()").arg(call),
        QWebEngineScript::ApplicationWorld);
}

}  // namespace quorin
