#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace CharacterUI {

// The outlines of the ghost's drawing, in view coordinates (y downwards). Pure functions of
// their arguments; any thread.
namespace GhostShapes {

// The body: a rounded top and four hem lobes, inset 9 % of the rect on every side.
QPainterPath zibBody(const QRectF& rect);

// Two quadratic curves between the corners at the rect's full width; `open` 0 makes them one
// line, a positive `curve` smiles.
QPainterPath mouth(const QRectF& rect, double open, double curve);

// Two open brows; a positive `raise` lifts and arches them, a positive `asym` lowers the left
// brow's outer end and raises the right one's.
QPainterPath brows(const QRectF& rect, double raise, double asym);

// A capsule with round caps from `base` to `tip`, both offsets from the rect's centre; a circle
// of diameter `thickness` when they coincide.
QPainterPath arm(const QRectF& rect, QPointF base, QPointF tip, double thickness);

// A rect with fully rounded short sides (the "continuous" capsule drawn with circular corners).
QPainterPath capsule(const QRectF& rect);

// A rounded rect whose corner radius is at most half its shorter side.
QPainterPath roundedRect(const QRectF& rect, double radius);

} // namespace GhostShapes

} // namespace CharacterUI
