import QtQuick
import QtTest
import CorvelleUI

// The palettes as views read them.
TestCase {
    name: "HubPalette"

    function test_viewsReadTheSharedPalettesTheirListsAndTheRoyalGradient() {
        compare(HubPalettes.day.isDark, false)
        compare(HubPalettes.night.isDark, true)
        verify(Qt.colorEqual(HubPalettes.day.cardFill, "white"))
        compare(HubPalettes.day.skyStops.length, 4)
        compare(HubPalettes.day.skyStops[1].location, 0.36)
        compare(HubPalettes.night.blobs.length, 2)
        compare(HubPalettes.night.blobs[0].radius, 440)
        compare(HubPalettes.day.heatRamp.length, 5)
        compare(HubPalettes.royalGradient.length, 2)
        verify(Qt.colorEqual(HubPalettes.royalGradient[0], Qt.rgba(0.357, 0.553, 0.937, 1)))
    }
}
