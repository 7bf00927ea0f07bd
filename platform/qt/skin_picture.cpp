// SPDX-License-Identifier: MIT
#include "platform/qt/skin_picture.h"

#include <QImage>
#include <QImageReader>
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
    picture.stem_ = QStringLiteral(":/assets/") + (dot < 0 ? name : name.left(dot));
    picture.extension_ = dot < 0 ? QString() : name.mid(dot);
    for (std::size_t i = 0; i < kPictureDensities.size(); ++i) {
        const QSize pixels = QImageReader(picture.file(i)).size();  // reads the header only
        picture.drawn_[i] = pixels.isValid();
        if (picture.drawn_[i] && picture.size_.isEmpty())
            picture.size_ = (QSizeF(pixels) / kPictureDensities[i]).toSize();
    }
    return picture;
}

QString SkinPicture::file(std::size_t density) const {
    const double d = kPictureDensities[density];
    return stem_ + (d == 1.0 ? QString() : QStringLiteral("@%1x").arg(d)) + extension_;
}

bool SkinPicture::isNull() const {
    return size_.isEmpty();
}

QSize SkinPicture::size() const {
    return size_;
}

QPixmap SkinPicture::forRatio(double devicePixelRatio) const {
    std::vector<double> drawn;
    for (std::size_t i = 0; i < drawn_.size(); ++i)
        if (drawn_[i]) drawn.push_back(kPictureDensities[i]);
    if (drawn.empty()) return {};
    const double density = PictureDensityFor(devicePixelRatio, drawn);
    for (std::size_t i = 0; i < drawn_.size(); ++i) {
        if (kPictureDensities[i] != density) continue;
        if (read_[i].isNull()) {
            read_[i] = QPixmap(file(i));
            read_[i].setDevicePixelRatio(density);
        }
        return read_[i];
    }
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
