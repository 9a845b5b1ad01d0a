import QtQuick
import QtQuick.Controls
import CorvelleUI

// The settings' menu-style picker: a combo box over options (maps of `value` and `label`) that
// shows the option whose value is `selected` and reports the one the user picks; the model
// decides what is shown afterwards. Tinted with the palette's royal.
ComboBox {
    id: picker
    // The hub palette (the control's own `palette` is Qt's).
    property hubPalette colors: HubPalettes.day
    property var options: []
    property string selected
    property string accessibleName
    // The shown entry in the tertiary colour (a saved device that is not connected).
    property bool dimmed: false
    signal chosen(string value)
    // The width that shows its longest option whole, with the text's padding and the chevron.
    readonly property real fittingWidth: {
        var widest = 0
        for (var i = 0; i < options.length; ++i)
            widest = Math.max(widest, metrics.advanceWidth(options[i].label))
        return Math.ceil(widest) + 12 + 28 + leftPadding + rightPadding + 2
    }
    FontMetrics {
        id: metrics
        font: picker.font
    }

    height: 28
    model: options
    textRole: "label"
    valueRole: "value"
    // Read again once the options are in (`count`) and at each change of the model's choice.
    function shownIndex() {
        void count
        return indexOfValue(selected)
    }
    currentIndex: shownIndex()
    // New options reset the box's own index: the model's choice is shown again once they are in.
    function reselect() {
        currentIndex = Qt.binding(shownIndex)
    }
    onOptionsChanged: Qt.callLater(reselect)
    onActivated: function(index) {
        const value = options[index][valueRole]
        // What is shown follows the model, also when it keeps the old choice.
        currentIndex = Qt.binding(shownIndex)
        chosen(value)
    }
    font.family: GhostTheme.fontFamily
    font.pointSize: GhostTheme.type12_5
    // The open list: the card's fill, the chosen row in royal.
    readonly property color listFill: Qt.rgba(colors.cardFill.r, colors.cardFill.g, colors.cardFill.b, 1)
    palette.window: listFill
    palette.base: listFill
    palette.text: picker.colors.textPrimary
    palette.windowText: picker.colors.textPrimary
    palette.buttonText: picker.colors.textPrimary
    palette.highlight: picker.colors.royal
    palette.highlightedText: "white"
    palette.light: listFill
    palette.midlight: listFill
    palette.mid: picker.colors.cardHairline
    palette.dark: picker.colors.cardHairline

    background: Rectangle {
        radius: GhostTheme.radius8
        antialiasing: true
        color: picker.colors.isDark ? Qt.rgba(1, 1, 1, 0.08) : "white"
        border.width: 1
        border.color: picker.activeFocus ? picker.colors.royal : picker.colors.cardHairline
    }
    contentItem: Text {
        leftPadding: GhostTheme.space12
        rightPadding: GhostTheme.space28
        text: picker.displayText
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: picker.dimmed ? picker.colors.textTertiary : picker.colors.textPrimary
        font: picker.font
        Accessible.ignored: true
    }
    FocusRing {
        shown: picker.visualFocus
        controlRadius: 8
    }
    indicator: SymbolGlyph {
        x: picker.width - width - 10
        anchors.verticalCenter: parent.verticalCenter
        symbol: "chevron.down"
        size: GhostTheme.type12
        color: picker.colors.royal
    }
    Accessible.name: accessibleName
}
