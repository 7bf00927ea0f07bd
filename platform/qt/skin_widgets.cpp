// SPDX-License-Identifier: MIT
#include "platform/qt/skin_widgets.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyleOptionFocusRect>
#include <QTabBar>
#include <QWindow>
#include <algorithm>

#include "platform/qt/display_text.h"
#include "platform/qt/gbk.h"
#include "platform/qt/skin_accessibility.h"

namespace quorin {

SkinWindow::SkinWindow(SkinPicture background, bool dialog, QWidget* parent)
    : QWidget(parent, (dialog ? Qt::Dialog : Qt::Window) | Qt::FramelessWindowHint),
      background_(std::move(background)),
      dialog_(dialog) {
    InstallSkinAccessibility();
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SkinWindow::closeForReal() {
    closing_ = true;
    close();
}

void SkinWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    background_.draw(painter);
}

void SkinWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && windowHandle() && windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SkinWindow::keyPressEvent(QKeyEvent* event) {
    if (dialog_ && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (onCloseRequest) onCloseRequest();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SkinWindow::closeEvent(QCloseEvent* event) {
    if (closing_ || !onCloseRequest) {
        event->accept();
        return;
    }
    event->ignore();
    onCloseRequest();
}

SkinLabel::SkinLabel(QWidget* parent) : QLabel(parent) {
    InstallSkinAccessibility();
    setTextFormat(Qt::PlainText);  // text from the site is never markup
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void SkinLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QString line = OneLineForDisplay(text());
    // A line a little too long for its label (a large count, say) is drawn up to three pixels
    // smaller; only what still does not fit is elided.
    QFont shown = font();
    int pixels = QFontInfo(shown).pixelSize();
    for (const int smallest = pixels - 3;
         pixels > smallest && QFontMetrics(shown).horizontalAdvance(line) > width();)
        shown.setPixelSize(--pixels);
    painter.setFont(shown);
    const QString fitted = QFontMetrics(shown).elidedText(line, Qt::ElideRight, width());
    painter.drawText(rect(), static_cast<int>(alignment()) | Qt::TextSingleLine, fitted);
}

ImageButton::ImageButton(std::array<SkinPicture, 4> pictures, QWidget* parent)
    : QAbstractButton(parent), pictures_(std::move(pictures)) {
    setAttribute(Qt::WA_Hover);  // repaints on entering and leaving
}

QSize ImageButton::sizeHint() const {
    return pictures_[0].size();
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const SkinPicture& normal = pictures_[0];
    const SkinPicture& hover = pictures_[1].isNull() ? normal : pictures_[1];
    if (!isEnabled()) {
        if (!pictures_[3].isNull()) {
            pictures_[3].draw(painter);
        } else {
            normal.draw(painter, {}, true);
        }
    } else if (isDown()) {
        if (!pictures_[2].isNull()) {
            pictures_[2].draw(painter);
        } else {
            hover.draw(painter);
            painter.fillRect(rect(), QColor(0, 0, 0, 64));
        }
    } else {
        (underMouse() ? hover : normal).draw(painter);
    }
}

SkinnedPushButton::SkinnedPushButton(SkinPicture face, std::array<QColor, 3> stateColors,
                                     QWidget* parent)
    : QPushButton(parent), face_(std::move(face)), stateColors_(stateColors) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

void SkinnedPushButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    face_.draw(painter);
    const int state = isDown() ? 2 : underMouse() ? 1 : 0;
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.fillRect(rect(), stateColors_[static_cast<std::size_t>(state)]);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(isEnabled() ? QColor(Qt::black) : QColor(Qt::gray));
    painter.setFont(font());
    const QRect textRect = isDown() ? rect().translated(1, 1) : rect();
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

SkinTabControl::SkinTabControl(const QStringList& captions, const QFont& font, int tabBarHeight,
                               QWidget* parent)
    : QWidget(parent),
      tabBarHeight_(tabBarHeight),
      tabBar_(new QTabBar(this)),
      pages_(new QStackedWidget(this)) {
    tabBar_->setObjectName(QStringLiteral("tabBar"));
    tabBar_->setFont(font);
    tabBar_->setDrawBase(false);
    tabBar_->setExpanding(false);
    tabBar_->setElideMode(Qt::ElideNone);
    tabBar_->setUsesScrollButtons(false);
    tabBar_->setFocusPolicy(Qt::TabFocus);
    tabBar_->setStyleSheet(QStringLiteral(
        "QTabBar::tab { color: #cfe0ff; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 #1d3f78, stop:1 #12295a); border: 1px solid #2c5aa8; border-bottom: none;"
        " padding: 3px 10px 3px 10px; margin-right: 2px; height: 16px; }"
        "QTabBar::tab:hover { color: #ffffff; background: #24508f; }"
        "QTabBar::tab:selected { color: #ffffff; background: qlineargradient(x1:0, y1:0, x2:0,"
        " y2:1, stop:0 #3f7fd8, stop:1 #1f57a8); border-color: #6fa3ee; }"));
    for (const QString& caption : captions) {
        // The spaces around a caption only widen its tab; a screen reader reads the word.
        tabBar_->setAccessibleTabName(tabBar_->addTab(caption), caption.trimmed());
        auto* page = new QWidget(pages_);
        page->setAttribute(Qt::WA_NoSystemBackground);
        pages_->addWidget(page);
    }
    connect(tabBar_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
    tabBar_->setCurrentIndex(0);
    pages_->setCurrentIndex(0);
}

void SkinTabControl::resizeEvent(QResizeEvent*) {
    tabBar_->setGeometry(0, 0, std::min(width(), tabBar_->sizeHint().width()), tabBarHeight_);
    pages_->setGeometry(0, tabBarHeight_, width(), height() - tabBarHeight_);
}

QWidget* SkinTabControl::page(int index) const {
    return pages_->widget(index);
}

}  // namespace quorin
