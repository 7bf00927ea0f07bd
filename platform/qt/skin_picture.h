// SPDX-License-Identifier: MIT
#pragma once

#include <QPixmap>
#include <array>
#include <span>
#include <string_view>

class QPainter;

namespace quorin {

// The densities (device pixels per logical pixel) tools/assets/make_assets.py draws every skin
// picture for, ascending. The picture for density d is named NAME@<d>x.EXT (main_background@2x
// .bmp); density 1 has no suffix.
inline constexpr std::array<double, 3> kPictureDensities{1.0, 1.5, 2.0};

// Which of the drawn densities (ascending) to draw on a device of the given pixel ratio: the
// smallest that is not below the ratio, so a picture is shown 1:1 or reduced, never enlarged;
// above the largest, the largest. Ratios within 1/64 of a drawn density count as that density.
double PictureDensityFor(double devicePixelRatio, std::span<const double> drawn);

// One skin picture, at each density it is drawn for. It covers the same logical area at any
// device pixel ratio, so controls keep their geometry; the density is picked each time it is
// drawn, from the painted device's ratio (a window can move to a screen of another density
// without any event telling it).
class SkinPicture {
  public:
    SkinPicture() = default;
    // ":/assets/<asset>" and its high-density siblings; densities without a file are skipped.
    // Each density's file is read when it is first drawn, so a screen of density 1 never holds
    // the larger pictures.
    static SkinPicture Load(std::string_view asset);

    bool isNull() const;
    QSize size() const;  // logical pixels
    // The pixmap drawn at that ratio (its devicePixelRatio is its density), or a null one.
    QPixmap forRatio(double devicePixelRatio) const;
    // Draws with its top-left corner at `at` (logical), in grey if asked.
    void draw(QPainter& painter, QPointF at = {}, bool grey = false) const;

  private:
    QString file(std::size_t density) const;

    QString stem_, extension_;
    std::array<bool, kPictureDensities.size()> drawn_{};  // which densities have a file
    QSize size_;
    mutable std::array<QPixmap, kPictureDensities.size()> read_;
};

}  // namespace quorin
