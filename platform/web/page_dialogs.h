// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <chrono>
#include <cstddef>
#include <optional>
#include <utility>

#include "platform/web/page_words.h"

class QAbstractButton;
class QLineEdit;
class QTextEdit;
class QWebEnginePage;

namespace quorin {

// What a page asks with a dialog: alert, confirm, prompt, or whether to leave it (a
// beforeunload handler; Qt 6 asks it through QWebEnginePage::javaScriptConfirm).
enum class PageDialogKind { Alert, Confirm, Prompt, Leave };

// How a page's dialog was answered: OK (or "leave") and, for a prompt, the text. 取消 and Esc
// answer not accepted (for the leave question: stay).
struct PageDialogAnswer {
    bool accepted = false;
    QString text;
};

// The answer of a dialog that is not shown or is closed without an answer: Cancel, and for the
// leave question "leave", so a page that may not ask never keeps the view on itself (nor holds
// up a load the portal starts).
PageDialogAnswer DismissedAnswer(PageDialogKind kind);

// How many dialogs one page may put up one after another: a page that asks again and again
// (`for (;;) alert(1)`) is, after kMostInARow dialogs, answered at once as dismissed until it
// loads another document (a browser's "prevent this page from creating additional dialogs").
// A dialog is one of a row when it is asked within kRowGap of the end of the one before; the
// time a person takes to read one does not count for the page.
class PageDialogGate {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kMostInARow = 3;
    static constexpr std::chrono::seconds kRowGap{10};

    // Whether a dialog asked now may be shown; one that may counts.
    bool pass(Clock::time_point now);
    // The dialog shown has been answered.
    void closed(Clock::time_point now);
    // The page loads another document: it may ask again.
    void navigated();

  private:
    std::size_t inARow_ = 0;
    std::optional<Clock::time_point> lastClosed_;
    bool refused_ = false;
};

// The most lines of a page's message a dialog shows: a page's text is not a document.
inline constexpr qsizetype kMostDialogLines = 24;

// A page's message as its dialog shows it: at most kMostShownCharacters characters and
// kMostDialogLines lines, "…" where it was cut; line breaks kept (as "\n"), tabs and other
// control characters as spaces. Shown as plain text, never as markup.
QString PageDialogMessage(const QString& message);

// The dialog's title says which site asks, so that a page's text cannot pass for the portal's
// own: texts.dialogFromSite with the host. The host is `origin`'s, else `page`'s (a frame of no
// origin of its own), in ASCII (punycode), so that no look-alike letters pass for another site;
// with a port when it is not the scheme's own.
QString PageDialogTitle(const PageWords& texts, const QUrl& origin, const QUrl& page);

// A page's dialog: over its whole view, modal to that page alone. The page under it is dimmed
// and takes no clicks or keys; the rest of the portal's window (its title strip, tabs, menus,
// other pages) works on. A panel in the skin of the portal's own small windows (title strip,
// light body, the skin's push buttons 确定 / 取消) holds the title, the message and, for a
// prompt, a line to type in. Enter answers OK, Esc 取消.
//
// It answers as dismissed when its view's window closes or when it is deleted (it goes with
// its view): whoever waits for `answered` also watches `destroyed`.
class PageDialogOverlay : public QWidget {
    Q_OBJECT
  public:
    PageDialogOverlay(QWidget* view, PageDialogKind kind, const PageWords& texts,
                      const QString& title, const QString& message, const QString& value);

    QWidget* panel() const { return panel_; }
    QAbstractButton* okButton() const { return ok_; }
    QAbstractButton* cancelButton() const { return cancel_; }  // null for an alert
    QLineEdit* input() const { return input_; }                // null but for a prompt
    QString title() const;
    QString message() const;

    // Answers, once: OK (with the typed text), 取消, or dismissed (DismissedAnswer: nobody
    // answered); the overlay hides.
    void accept();
    void cancel();
    void dismiss();

  Q_SIGNALS:
    void answered(PageDialogAnswer answer);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    void answer(PageDialogAnswer answer);
    void place();

    PageDialogKind kind_;
    QWidget* panel_ = nullptr;
    QWidget* titleLabel_ = nullptr;
    QTextEdit* message_ = nullptr;
    QLineEdit* input_ = nullptr;
    QAbstractButton* ok_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
    bool answered_ = false;
};

// The dialogs of one page: its alert, confirm and prompt, and the leave question, shown as a
// PageDialogOverlay over the view that shows the page, one at a time. Each call waits for the
// answer in an event loop of its own, as the engine's calls are synchronous: the rest of the
// program runs on meanwhile. It answers at once as dismissed, showing nothing, when
//   - the page is not in view (another tab is shown, the window is minimised or hidden);
//   - the page asked too often (PageDialogGate);
//   - the page already has a dialog up.
// A dialog that is up is answered as dismissed when its window closes, when the view goes
// (the page, if the view's child, then goes only once the engine has the answer), or when the
// program quits. The page cannot leave meanwhile: the engine holds its scripts, its frames' and
// any load the portal starts until the answer.
class PageDialogs : public QObject {
    Q_OBJECT
  public:
    // Belongs to `page`.
    explicit PageDialogs(QWebEnginePage* page);

    // What the dialogs say of their own; nothing until set.
    void setTexts(PageWords texts) { texts_ = std::move(texts); }

    // For QWebEnginePage's javaScriptAlert, javaScriptConfirm and javaScriptPrompt.
    void alert(const QUrl& origin, const QString& message);
    bool confirm(const QUrl& origin, const QString& message);
    bool prompt(const QUrl& origin, const QString& message, const QString& value, QString* result);

  private:
    PageDialogAnswer ask(PageDialogKind kind, const QUrl& origin, const QString& message,
                         const QString& value);
    bool inView() const;

    QPointer<QWebEnginePage> page_;
    PageWords texts_;
    PageDialogGate gate_;
    QPointer<PageDialogOverlay> shown_;
};

}  // namespace quorin
