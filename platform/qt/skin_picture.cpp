// SPDX-License-Identifier: MIT
#include "platform/qt/skin_picture.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <vector>

namespace quorin {

double PictureDensityFor(double devicePixelRatio, std::span<const double> drawn) {
    constexpr double kSlack = 1.0 / 64;  // a ratio computed from screen sizes is rarely exact
    for (const double density : drawn)
        if (density >= devicePixelRatio - kSlack) return density;
    return drawn.empty() ? 1.0 : drawn.back();
}

SkinPicture SkinPicture::Load(std::string_view asset) {
    SkinPicture picture;
    if (asset.empty()) return picture;
    const QString name = QString::fromLatin1(asset.data(), static_cast<qsizetype>(asset.size()));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    for (std::size_t i = 0; i < kPictureDensities.size(); ++i) {
        const double density = kPictureDensities[i];
        const QString suffix =
            density == 1.0 ? QString() : QStringLiteral("@%1x").arg(density);  // "@1.5x", "@2x"
        QPixmap pixmap(QStringLiteral(":/assets/") + stem + suffix + extension);
        pixmap.setDevicePixelRatio(density);
        picture.pixmaps_[i] = pixmap;
    }
    return picture;
}

bool SkinPicture::isNull() const {
    for (const QPixmap& pixmap : pixmaps_)
        if (!pixmap.isNull()) return false;
    return true;
}

QSize SkinPicture::size() const {
    for (const QPixmap& pixmap : pixmaps_)
        if (!pixmap.isNull()) return pixmap.deviceIndependentSize().toSize();
    return {};
}

QPixmap SkinPicture::forRatio(double devicePixelRatio) const {
    std::vector<double> drawn;
    for (std::size_t i = 0; i < pixmaps_.size(); ++i)
        if (!pixmaps_[i].isNull()) drawn.push_back(kPictureDensities[i]);
    if (drawn.empty()) return {};
    const double density = PictureDensityFor(devicePixelRatio, drawn);
    for (std::size_t i = 0; i < pixmaps_.size(); ++i)
        if (kPictureDensities[i] == density) return pixmaps_[i];
    return {};
}

void SkinPicture::draw(QPainter& painter, QPointF at, bool grey) const {
    // The device actually painted: a widget paints into its window's backing store, or into
    // whatever it is rendered to, which may have a ratio of its own.
    const QPaintDevice* device =
        painter.paintEngine() ? painter.paintEngine()->paintDevice() : painter.device();
    const double ratio = device ? device->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = forRatio(ratio);
    if (pixmap.isNull()) return;
    painter.save();
    // Drawn 1:1 where the density is the ratio; anything else is scaled, which must not be
    // done pixel by pixel.
    if (!qFuzzyCompare(pixmap.devicePixelRatio(), ratio))
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (grey)
        painter.drawImage(at, pixmap.toImage().convertToFormat(QImage::Format_Grayscale8));
    else
        painter.drawPixmap(at, pixmap);
    painter.restore();
}

}  // namespace quorin
