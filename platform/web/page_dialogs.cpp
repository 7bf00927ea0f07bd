// SPDX-License-Identifier: MIT
#include "platform/web/page_dialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTextDocument>
#include <QTextEdit>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/control_names.h"
#include "app/window_registry.h"
#include "platform/qt/controls/controls.h"
#include "platform/qt/display_text.h"
#include "platform/qt/gbk.h"
#include "platform/qt/skin_widgets.h"

namespace quorin {

PageDialogAnswer DismissedAnswer(PageDialogKind kind) {
    return {.accepted = kind == PageDialogKind::Leave, .text = {}};
}

bool PageDialogGate::Row::pass(Clock::time_point now) {
    if (refused) return false;
    if (lastClosed && now - *lastClosed > kRowGap) inARow = 0;
    if (inARow >= kMostInARow) {
        refused = true;
        return false;
    }
    ++inARow;
    return true;
}

bool PageDialogGate::pass(Clock::time_point now) {
    const bool shown = current_.pass(now);
    if (coming_) {
        coming_->pass(now);
        // A question answered at once is over at once: the next may be one of a row with it.
        if (!shown) coming_->lastClosed = now;
    }
    return shown;
}

void PageDialogGate::closed(Clock::time_point now) {
    current_.lastClosed = now;
    if (coming_) coming_->lastClosed = now;
}

void PageDialogGate::loadStarted() {
    // The engine reports a load that starts while another is under way as part of that one.
    if (!coming_) coming_.emplace();
}

void PageDialogGate::loadEnded(bool replaced) {
    // A load whose start was not seen brings no row of its own: the count stays.
    if (replaced && coming_) current_ = *coming_;
    coming_.reset();
}

QString PageDialogMessage(const QString& message) {
    QString shown;
    qsizetype lines = 1;
    bool cut = false;
    for (qsizetype i = 0; i < message.size(); ++i) {
        if (shown.size() >= kMostShownCharacters) {
            cut = true;
            break;
        }
        QChar c = message[i];
        if (c == u'\r' && i + 1 < message.size() && message[i + 1] == u'\n') ++i;
        if (c == u'\r' || c == u'\n' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            if (lines == kMostDialogLines) {
                cut = true;
                break;
            }
            ++lines;
            shown += u'\n';
            continue;
        }
        if (c.category() == QChar::Other_Control) c = u' ';
        shown += c;
    }
    // A character outside the basic plane is never cut in two.
    if (!shown.isEmpty() && shown.back().isHighSurrogate()) shown.chop(1);
    while (shown.endsWith(u'\n')) shown.chop(1);
    if (cut) shown += u'…';
    return shown;
}

namespace {

// The port of an address that names none, by its scheme (-1 for a scheme without one here).
int SchemePort(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1;
}

// The port an address reaches.
int PortOf(const QUrl& url) {
    return url.port(SchemePort(url));
}

}  // namespace

QString PageDialogTitle(const PageWords& texts, const QUrl& origin, const QUrl& page) {
    QString host = origin.host(QUrl::EncodeUnicode);
    const QString pageHost = page.host(QUrl::EncodeUnicode);
    if (pageHost.isEmpty()) return host.isEmpty() ? texts.dialogFromPage : texts.dialogFromEmbedded;
    const bool pagesOwn = !host.isEmpty() && host.compare(pageHost, Qt::CaseInsensitive) == 0 &&
                          origin.scheme().compare(page.scheme(), Qt::CaseInsensitive) == 0 &&
                          PortOf(origin) == PortOf(page);
    if (!pagesOwn) return texts.dialogFromEmbedded;
    if (host.contains(u':')) host = u'[' + host + u']';  // IPv6
    if (PortOf(origin) != SchemePort(origin)) host += u':' + QString::number(PortOf(origin));
    return QString(texts.dialogFromSite).replace(QStringLiteral("%1"), host);
}

namespace {

// The panel has the look of the portal's small windows, the exit confirmation's: its width, the
// skin's colours as the pictures have them (assets/skin_palette.h: a dark blue title strip, a
// light blue body, a band above a footer, a one-pixel frame), and its push buttons.
int PanelWidth() {
    return ExitConfirmWindowDefinition().width;
}

// The exit confirmation's confirm button, whose face, size and tints by state (normal,
// mouse-over, pressed) the dialogs' buttons have. Its name reads as UTF-8 here, the
// definition's as GBK.
const ControlDefinition& ExitButton() {
    const QString name =
        QString::fromUtf8(exit_window::kConfirmButton.data(),
                          static_cast<qsizetype>(exit_window::kConfirmButton.size()));
    for (const ControlDefinition& control : ExitConfirmWindowDefinition().controls)
        if (FromGbk(control.name) == name) return control;
    qFatal("the exit confirmation has no confirm button");
}

// Places in the panel, in logical pixels.
constexpr int kTitleHeight = skin::kTitleStripHeight;
constexpr int kSide = 18;  // left and right of the message, the line and the buttons
constexpr int kAboveMessage = 16;
constexpr int kAboveInput = 10;
constexpr int kInputHeight = 22;
constexpr int kAboveButtons = 16;
constexpr int kBetweenButtons = 40;
constexpr int kBelowButtons = 12;
constexpr int kFooterHeight = 12;
constexpr int kAroundPanel = 8;  // the least room between the panel and the view's edges
constexpr int kLeastMessageHeight = 16;

// Over the page: dimmed, so it is plain that the page waits for the dialog.
constexpr QColor kScrim(0, 0, 0, 110);

// Rounded as the skin's pictures are (half to even), so that each row is the pictures' own.
QColor Mix(const QColor& a, const QColor& b, double t) {
    const auto mix = [t](int x, int y) {
        return static_cast<int>(std::nearbyint(x + (y - x) * t));
    };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

QFont DialogFont(bool bold) {
    QFont font;
    font.setFamilies(CjkFallbackFaces());
    font.setPixelSize(12);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The panel's surface, painted as the skin's windows are; the band sits `bandTop` from the top.
class DialogPanel final : public QWidget {
  public:
    explicit DialogPanel(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void setBandTop(int top) { bandTop_ = top; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int w = width();
        const int h = height();
        // The title strip, row by row: the frame (row 0), a line, the gradient's two halves in
        // the pictures' steps, a line.
        painter.fillRect(0, 1, w, 1, FromSkin(skin::kTitleTopLine));
        const auto rows = [&](skin::Rows strip, skin::Gradient colours) {
            const int span = strip.last - strip.first;
            for (int y = strip.first; y <= strip.last; ++y)
                painter.fillRect(0, y, w, 1,
                                 Mix(FromSkin(colours.top), FromSkin(colours.bottom),
                                     span > 0 ? static_cast<double>(y - strip.first) / span : 0));
        };
        rows(skin::kTitleUpperRows, skin::kTitleUpper);
        rows(skin::kTitleLowerRows, skin::kTitleLower);
        painter.fillRect(0, kTitleHeight - 1, w, 1, FromSkin(skin::kTitleBottomLine));
        const auto gradient = [&](int top, int bottom, skin::Gradient colours) {
            QLinearGradient fill(0, top, 0, bottom);
            fill.setColorAt(0, FromSkin(colours.top));
            fill.setColorAt(1, FromSkin(colours.bottom));
            painter.fillRect(QRect(0, top, w, bottom - top), fill);
        };
        gradient(kTitleHeight, bandTop_, skin::kExitBody);
        painter.fillRect(0, bandTop_, w, 1, FromSkin(skin::kExitBandUpper));
        painter.fillRect(0, bandTop_ + 1, w, 1, FromSkin(skin::kExitBandLower));
        gradient(bandTop_ + 2, h, skin::kExitFooter);
        painter.setPen(FromSkin(skin::kBorder));
        painter.drawRect(0, 0, w - 1, h - 1);
    }

  private:
    int bandTop_ = 0;
};

}  // namespace

PageDialogOverlay::PageDialogOverlay(QWidget* view, PageDialogKind kind, const PageWords& texts,
                                     const QString& title, const QString& message,
                                     const QString& value)
    : QWidget(view), kind_(kind) {
    setObjectName(QStringLiteral("pageDialog"));
    // Clicks on the dimmed page stop here; they neither reach the page nor move the window.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::NoFocus);

    auto* panel = new DialogPanel(this);
    panel_ = panel;
    panel_->setObjectName(QStringLiteral("pageDialogPanel"));

    auto* titleLabel = new QLabel(panel_);
    titleLabel->setObjectName(QStringLiteral("pageDialogTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(DialogFont(true));
    QPalette white = titleLabel->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    titleLabel->setPalette(white);
    titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A long host keeps both its ends: where it starts and the site it belongs to.
    titleLabel->setText(
        QFontMetrics(titleLabel->font()).elidedText(title, Qt::ElideMiddle, PanelWidth() - 2 * 8));
    titleLabel->setAccessibleName(title);
    titleLabel_ = titleLabel;

    message_ = new QTextEdit(panel_);
    message_->setObjectName(QStringLiteral("pageDialogMessage"));
    message_->setAcceptRichText(false);
    message_->setReadOnly(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    message_->setFocusPolicy(Qt::ClickFocus);
    message_->setFrameShape(QFrame::NoFrame);
    message_->setFont(DialogFont(false));
    message_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    message_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    message_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    message_->document()->setDocumentMargin(0);
    message_->viewport()->setAutoFillBackground(false);
    QPalette text = message_->palette();
    text.setColor(QPalette::Text, Qt::black);
    text.setColor(QPalette::Base, Qt::transparent);
    message_->setPalette(text);
    // Plain text, always: a page's message never becomes markup.
    message_->setPlainText(kind == PageDialogKind::Leave ? texts.dialogLeaveQuestion : message);
    message_->setAccessibleName(message_->toPlainText());

    if (kind == PageDialogKind::Prompt) {
        input_ = new QLineEdit(panel_);
        input_->setObjectName(QStringLiteral("pageDialogInput"));
        input_->setFont(DialogFont(false));
        input_->setText(value);
        input_->selectAll();
    }

    const ControlDefinition& face = ExitButton();
    const std::array<QColor, 3> states = {
        ToColor(face.stateColors[0]), ToColor(face.stateColors[1]), ToColor(face.stateColors[2])};
    const auto button = [&](const QString& caption, const char* name) {
        auto* made = new SkinnedPushButton(Picture(face.pictures[0]), states, panel_);
        made->setObjectName(QString::fromLatin1(name));
        made->setText(caption);
        made->setFont(DialogFont(false));
        made->setFixedSize(face.width, face.height);
        made->setFocusPolicy(Qt::StrongFocus);
        return made;
    };
    ok_ =
        button(kind == PageDialogKind::Leave ? texts.dialogLeave : texts.dialogOk, "pageDialogOk");
    connect(ok_, &QAbstractButton::clicked, this, &PageDialogOverlay::accept);
    if (kind != PageDialogKind::Alert) {
        cancel_ = button(texts.dialogCancel, "pageDialogCancel");
        connect(cancel_, &QAbstractButton::clicked, this, &PageDialogOverlay::cancel);
        setTabOrder(ok_, cancel_);
    }
    if (input_) setTabOrder(input_, ok_);

    // Follows the view's size, and stays over the page's surface, which the engine may make
    // again (after a renderer ends) on top of its other children.
    view->installEventFilter(this);
    place();
    raise();
    if (input_)
        input_->setFocus();
    else
        ok_->setFocus();
}

QString PageDialogOverlay::title() const {
    return titleLabel_->accessibleName();
}

QString PageDialogOverlay::message() const {
    return message_->toPlainText();
}

void PageDialogOverlay::accept() {
    answer({.accepted = true, .text = input_ ? input_->text() : QString()});
}

void PageDialogOverlay::cancel() {
    answer({.accepted = false, .text = {}});
}

void PageDialogOverlay::dismiss() {
    answer(DismissedAnswer(kind_));
}

void PageDialogOverlay::answer(PageDialogAnswer given) {
    if (answered_) return;
    answered_ = true;
    // The focus goes back to the page, where it was before the dialog took it.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    hide();
    if (hadFocus && parentWidget()) parentWidget()->setFocus();
    Q_EMIT answered(std::move(given));
}

void PageDialogOverlay::place() {
    QWidget* view = parentWidget();
    if (!view) return;
    setGeometry(view->rect());

    const int buttonWidth = ok_->width();
    const int buttonHeight = ok_->height();
    const int width = std::min(PanelWidth(), std::max(0, view->width() - 2 * kAroundPanel));
    const int inner = width - 2 * kSide;
    const int fixed = kTitleHeight + kAboveMessage + (input_ ? kAboveInput + kInputHeight : 0) +
                      kAboveButtons + buttonHeight + kBelowButtons + 2 + kFooterHeight;
    const int wanted =
        QFontMetrics(message_->font())
            .boundingRect(QRect(0, 0, inner, QWIDGETSIZE_MAX),
                          Qt::TextWordWrap | Qt::TextWrapAnywhere, message_->toPlainText())
            .height() +
        2;
    const int room = std::max(kLeastMessageHeight, view->height() - 2 * kAroundPanel - fixed);
    const int messageHeight = std::clamp(wanted, kLeastMessageHeight, room);

    titleLabel_->setGeometry(8, 0, width - 2 * 8, kTitleHeight);
    int y = kTitleHeight + kAboveMessage;
    message_->setGeometry(kSide, y, inner, messageHeight);
    y += messageHeight;
    if (input_) {
        y += kAboveInput;
        input_->setGeometry(kSide, y, inner, kInputHeight);
        y += kInputHeight;
    }
    y += kAboveButtons;
    if (cancel_) {
        const int left = (width - 2 * buttonWidth - kBetweenButtons) / 2;
        ok_->move(left, y);
        cancel_->move(left + buttonWidth + kBetweenButtons, y);
    } else {
        ok_->move((width - buttonWidth) / 2, y);
    }
    y += buttonHeight + kBelowButtons;
    static_cast<DialogPanel*>(panel_)->setBandTop(y);
    const int height = y + 2 + kFooterHeight;
    panel_->setGeometry((view->width() - width) / 2, std::max(0, (view->height() - height) / 2),
                        width, height);
}

bool PageDialogOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            place();
        } else if (event->type() == QEvent::ChildAdded) {
            QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool PageDialogOverlay::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            event->accept();  // the page under the dialog waits for it
            return true;
        default:
            return QWidget::event(event);
    }
}

void PageDialogOverlay::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), kScrim);
}

void PageDialogOverlay::keyPressEvent(QKeyEvent* event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (cancel_ && cancel_->hasFocus())
            cancel();
        else
            accept();
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    // Other keys are the portal's (switching pages, its menu): on to the view and the window.
    QWidget::keyPressEvent(event);
}

void PageDialogOverlay::hideEvent(QHideEvent* event) {
    // Its window closed (not a switch to another page, nor a minimised window): no one is
    // left to answer.
    if (!window()->isVisible()) dismiss();
    QWidget::hideEvent(event);
}

bool PageDialogOverlay::focusNextPrevChild(bool next) {
    // Tab goes round the dialog's own controls, never into the page waiting under it.
    QList<QWidget*> chain;
    for (QWidget* widget : {static_cast<QWidget*>(input_), static_cast<QWidget*>(ok_),
                            static_cast<QWidget*>(cancel_)})
        if (widget) chain.append(widget);
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    const qsizetype count = chain.size();
    const qsizetype to = at < 0 ? 0 : (at + (next ? 1 : count - 1)) % count;
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

PageDialogs::PageDialogs(QWebEnginePage* page) : QObject(page), page_(page) {
    // Another document may ask again (PageDialogGate). The engine reports no load within a
    // document (a fragment, a history entry a script pushed), and tells a load that replaced
    // the document by its success: a refused move, an answer of 204 and a download end without
    // one, the document left as it was.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            gate_.loadStarted();
        else
            gate_.loadEnded(info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
    });
}

void PageDialogs::alert(const QUrl& origin, const QString& message) {
    ask(PageDialogKind::Alert, origin, message, {});
}

bool PageDialogs::confirm(const QUrl& origin, const QString& message) {
    // Qt 6 asks a page's beforeunload question through javaScriptConfirm, in this text of its
    // own (translated as the engine's texts are).
    const bool leave =
        message == QCoreApplication::translate("QWebEnginePage",
                                               "Are you sure you want to leave this page? Changes "
                                               "that you made may not be saved.");
    return ask(leave ? PageDialogKind::Leave : PageDialogKind::Confirm, origin, message, {})
        .accepted;
}

bool PageDialogs::prompt(const QUrl& origin, const QString& message, const QString& value,
                         QString* result) {
    const PageDialogAnswer answer = ask(PageDialogKind::Prompt, origin, message, value);
    if (answer.accepted && result) *result = answer.text;
    return answer.accepted;
}

bool PageDialogs::inView() const {
    const QWebEngineView* view = QWebEngineView::forPage(page_);
    return view && page_->isVisible() && view->isVisible() && !view->window()->isMinimized();
}

PageDialogAnswer PageDialogs::ask(PageDialogKind kind, const QUrl& origin, const QString& message,
                                  const QString& value) {
    const PageDialogAnswer dismissed = DismissedAnswer(kind);
    if (!page_ || shown_ || !inView() || !gate_.pass(PageDialogGate::Clock::now()))
        return dismissed;

    const QPointer<PageDialogs> self(this);
    QWebEngineView* view = QWebEngineView::forPage(page_);
    const QUrl page = page_->url();
    // The question whether to leave is the engine's own text, which no page can word, so it
    // passes for no one: an engine that hands it without the asking frame's origin has it
    // asked by the page.
    const QUrl asking = kind == PageDialogKind::Leave && origin.isEmpty() ? page : origin;
    const QPointer<PageDialogOverlay> overlay =
        new PageDialogOverlay(view, kind, texts_, PageDialogTitle(texts_, asking, page),
                              PageDialogMessage(message), value);
    shown_ = overlay;
    PageDialogAnswer answer = dismissed;
    // The engine waits for the answer; everything else goes on meanwhile. The loop also ends
    // when the overlay goes with its view, and when the program quits (QCoreApplication::exit
    // ends every loop).
    QEventLoop loop;
    connect(overlay.data(), &PageDialogOverlay::answered, &loop, [&](PageDialogAnswer given) {
        answer = std::move(given);
        loop.quit();
    });
    connect(overlay.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    // The view may go while the dialog is up. Its page, a child of it, must outlive this call:
    // the engine answers the page's script through the page once the call returns (a page
    // deleted before that is used after it is freed). It goes once the wait is over.
    connect(view, &QObject::destroyed, &loop, [view, page = page_] {
        if (!page || page->parent() != view) return;
        page->setParent(nullptr);
        page->deleteLater();
    });
    overlay->show();
    loop.exec();
    delete overlay.data();

    // The page, and this with it, may have gone while the loop ran.
    if (self) {
        shown_ = nullptr;
        gate_.closed(PageDialogGate::Clock::now());
    }
    return answer;
}

}  // namespace quorin
