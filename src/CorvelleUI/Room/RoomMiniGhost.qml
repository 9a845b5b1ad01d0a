import QtQuick
import CorvelleUI

// A small ghost in a skin (`skinID` through `styles`), or without one the glyph's silhouette
// in the text colour at 14 %. No size of its own.
Item {
    id: mini
    required property hubPalette palette
    property QtObject styles: null
    property string skinID: ""
    readonly property bool styled: skinID.length > 0

    SkinMiniBody {
        objectName: "mini-body"
        anchors.fill: parent
        visible: mini.styled
        styles: mini.styles
        skinID: mini.skinID
    }
    ZibGlyphBody {
        objectName: "mini-silhouette"
        anchors.fill: parent
        visible: !mini.styled
        fill: Qt.rgba(mini.palette.textPrimary.r, mini.palette.textPrimary.g, mini.palette.textPrimary.b, 0.14)
    }
}
