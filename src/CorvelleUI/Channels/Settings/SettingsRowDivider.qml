import QtQuick
import CorvelleUI

// The hairline before every row of a settings list but the first.
Rectangle {
    property hubPalette colors: HubPalettes.day
    width: parent ? parent.width : 0
    height: 1
    color: colors.cardHairline
}
