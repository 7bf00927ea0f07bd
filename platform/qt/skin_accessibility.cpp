// SPDX-License-Identifier: MIT
#include "platform/qt/skin_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

#include "platform/qt/display_text.h"
#include "platform/qt/gbk.h"
#include "platform/qt/skin_widgets.h"

namespace quorin {
namespace {

// Qt takes a QWidget subclass for a client area inside a window, whatever its window flags;
// only QDialog and QMainWindow are windows to it.
class SkinWindowAccessible : public QAccessibleWidget {
  public:
    explicit SkinWindowAccessible(QWidget* window)
        : QAccessibleWidget(window, window->windowType() == Qt::Dialog ? QAccessible::Dialog
                                                                       : QAccessible::Window) {}
};

// Qt's label interface reads the text as it is held, with the line breaks and tabs the site's
// notice and title may carry; the label draws them as one line (OneLineForDisplay), and a
// screen reader reads that line.
class SkinLabelAccessible : public QAccessibleWidget {
  public:
    explicit SkinLabelAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return OneLineForDisplay(static_cast<const QLabel*>(widget())->text());
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* SkinFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(SkinWindow::staticMetaObject.className()))
        return new SkinWindowAccessible(static_cast<QWidget*>(object));
    if (className == QLatin1String(SkinLabel::staticMetaObject.className()))
        return new SkinLabelAccessible(static_cast<QLabel*>(object));
    return nullptr;
}

}  // namespace

void InstallSkinAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&SkinFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace quorin
