import QtQuick
import CorvelleUI

// The companion's mark: a ghost with a rounded head, straight sides and a hem of four scallops,
// with capsule eyes, glints and mouth, drawn in C++ from one silhouette (ZibGlyphBody). Plain:
// white to pale, outlined in grey-blue. `marble`: under the marble texture, outlined in blue, with
// pale halos around the eyes. Fills whatever frame it is given; no size and no accessible name of
// its own. With `silhouette` set it draws only the ghost's shape filled in that colour (shadows).
Item {
    id: glyph
    property bool marble: false
    property color silhouette: "transparent"
    readonly property bool bodyOnly: silhouette.a > 0

    ZibGlyphBody {
        objectName: "zib-glyph-silhouette"
        anchors.fill: parent
        visible: glyph.bodyOnly
        fill: glyph.silhouette
    }
    ZibGlyphMark {
        objectName: "zib-glyph-mark"
        anchors.fill: parent
        visible: !glyph.bodyOnly
        marble: glyph.marble
    }
}
