import QtQuick
import CorvelleUI

// A symbol that, when its name changes, cross-fades from the old drawing to the new one
// (at once with `reduceMotion`).
Item {
    id: swap
    property string symbol
    property color color: "white"
    property bool reduceMotion: false
    readonly property string shownSymbol: front.name

    implicitWidth: 12
    implicitHeight: 12

    onSymbolChanged: {
        if (front.name === swap.symbol)
            return
        fade.stop()
        back.name = front.name
        front.name = swap.symbol
        if (swap.reduceMotion || back.name.length === 0) {
            back.opacity = 0
            front.opacity = 1
            return
        }
        back.opacity = 1
        front.opacity = 0
        fade.start()
    }
    Component.onCompleted: front.name = swap.symbol

    SymbolIcon {
        id: back
        objectName: "symbol-back"
        anchors.fill: parent
        color: swap.color
        opacity: 0
    }
    SymbolIcon {
        id: front
        objectName: "symbol-front"
        anchors.fill: parent
        color: swap.color
    }
    ParallelAnimation {
        id: fade
        NumberAnimation { target: back; property: "opacity"; to: 0; duration: 200; easing.type: Easing.InOutQuad }
        NumberAnimation { target: front; property: "opacity"; to: 1; duration: 200; easing.type: Easing.InOutQuad }
    }
}
