#pragma once

#include <vector>

#include <QRect>
#include <QSize>

namespace CorvelleUI::PlateShape {

// The pixels of a rounded plate of `size` device pixels with corners of `radius` device pixels
// (a capsule when the radius is half the height or more), as one rectangle per run of rows of
// equal width: the bounding shape of a panel's window on a desktop without a compositor, where
// anything outside it would show black.
std::vector<QRect> rows(const QSize& size, double radius);

} // namespace CorvelleUI::PlateShape
