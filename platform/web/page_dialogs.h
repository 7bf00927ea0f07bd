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
// (`for (;;) alert(1)`) is, after kMostInARow dialogs, answered at once as dismissed until
// another document has replaced it (a browser's "prevent this page from creating additional
// dialogs"). A dialog is one of a row when it is asked within kRowGap of the end of the one
// before; the time a person takes to read one does not count for the page.
//
// Only a new document starts afresh. A load that leaves the document as it was (a move the
// portal refuses, an answer of 204 No Content, a download, a load stopped) changes nothing:
// else a page would get kMostInARow more dialogs whenever it liked, by starting such a load.
// Nor does a load that failed (no connection, an error status), though another page shows
// then (the engine's error page, or the site's for that status): the count starts afresh with
// the next load that succeeds. The engine tells that a load replaced the document only once that
// document has loaded (QWebEnginePage::loadingChanged, succeeded), and the new document's scripts
// may ask before then. So from the start of a load each question counts twice: for the document as
// it is, whose row decides, and for the document the load may bring, whose row takes over once the
// load succeeded (what was asked meanwhile is charged to it, whichever document asked).
class PageDialogGate {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kMostInARow = 3;
    static constexpr std::chrono::seconds kRowGap{10};

    // Whether a dialog asked now may be shown; one that may counts.
    bool pass(Clock::time_point now);
    // The dialog shown has been answered.
    void closed(Clock::time_point now);
    // A load of another document has started in the page's main frame (never one within the
    // document: a fragment, a history entry a script pushed).
    void loadStarted();
    // That load is over; `replaced`: it succeeded, the page shows the document it brought.
    void loadEnded(bool replaced);

  private:
    // The dialogs of one document, as they came. Empty when value-initialised ({}): it has no
    // member initialisers, as a nested class with them is not yet default-constructible within
    // the class that holds it in a std::optional.
    struct Row {
        std::size_t inARow;
        std::optional<Clock::time_point> lastClosed;
        bool refused;

        bool pass(Clock::time_point now);
    };

    Row current_{};              // the document the page shows
    std::optional<Row> coming_;  // the one a load under way may bring
};

// The most lines of a page's message a dialog shows: a page's text is not a document.
inline constexpr qsizetype kMostDialogLines = 24;

// A page's message as its dialog shows it: at most kMostShownCharacters characters and
// kMostDialogLines lines, "…" where it was cut; line breaks kept (as "\n"), tabs and other
// control characters as spaces. Shown as plain text, never as markup.
QString PageDialogMessage(const QString& message);

// The dialog's title says who asks, so that a page's text cannot pass for the portal's own,
// nor a frame's for its page's. `origin` is the asking frame's origin as the engine hands it
// (empty for an opaque one: a frame sandboxed without allow-same-origin, a data: frame), `page`
// the address of the page the view shows:
//   - the page's own origin (the page itself, a frame of the same scheme, host and port, an
//     inline frame that inherits the page's origin): texts.dialogFromSite with the host;
//   - any other origin, or an empty one, on a page with a host: texts.dialogFromEmbedded. An
//     opaque origin belongs to no site, so it is never named as the page's, not even when it
//     is the page's own (a page the site serves sandboxed, by its Content-Security-Policy):
//     nothing tells the two apart, and the site's page named as embedded does no harm where an
//     advert named as the site would;
//   - on a page with no host (about:blank, data:): texts.dialogFromPage when the origin has no
//     host either, as neither the page nor what it holds then has a site to name, and
//     texts.dialogFromEmbedded for a frame of a site.
// The host is in ASCII (punycode), so that no look-alike letters pass for another site, with a
// port when it is not the scheme's own.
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
// program runs on meanwhile. Each is titled by PageDialogTitle; the leave question, in the
// engine's own words, is the page's when the engine hands it without an origin. It answers at
// once as dismissed, showing nothing, when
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
