#pragma once

#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QString>

class QPainter;

namespace CharacterUI {

// The four small symbols the ghost's bubble and recording bar show, drawn as vector glyphs of
// our own so that no icon theme or extra library is needed.
enum class GhostSymbol {
    checkmarkCircleFill, // "checkmark.circle.fill"
    pauseFill, // "pause.fill"
    squareAndPencil, // "square.and.pencil"
    stopFill, // "stop.fill"
};

namespace GhostSymbols {

// The glyph's outline for a font of `pixelSize`, centred on the origin; filled with the
// text's colour (non-zero winding).
QPainterPath path(GhostSymbol symbol, double pixelSize);
// The glyph's width beside text of `pixelSize`.
double width(GhostSymbol symbol, double pixelSize);

} // namespace GhostSymbols

// The desktop's interface font at a size in logical pixels, with a weight and an absolute
// letter spacing. The rounded design is the plain one.
QFont interfaceFont(int pixelSize, QFont::Weight weight, double letterSpacing = 0);

// Reads the font database (the desktop's font configuration and every family) and resolves the
// interface font the ghost's bubble measures, so that the ghost's first frame does not wait for
// them. Any thread, once the application object exists: the font database is thread-safe.
void warmInterfaceFont();

// Draws `text` with its left end at `x` and its line centred on `midY`, every digit in a cell
// as wide as the font's widest digit, so that a running clock does not jiggle. Returns the width.
double drawTabularText(QPainter& painter, const QFont& font, const QString& text, double x, double midY);

} // namespace CharacterUI
