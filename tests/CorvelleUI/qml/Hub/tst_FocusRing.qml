import QtQuick
import QtTest
import CorvelleUI

// Every kind of focusable control of the hub, day and night: Tab from the control before it
// brings the focus ring, seen in the pixels just outside the control's edge; a click on a
// button leaves no ring behind, while a field shows it as long as it holds the keyboard.
Item {
    id: stage
    width: 460
    height: 160
    property hubPalette palette: HubPalettes.day

    Rectangle {
        anchors.fill: parent
        color: stage.palette.pageWash
    }

    // The control a Tab starts from, then the one under test at (40, 70).
    component Bench: Item {
        id: bench
        default property alias subject: holder.data
        anchors.fill: parent
        HubButton {
            objectName: "start"
            x: 8
            y: 8
            width: 40
            height: 20
            accessibleName: "Before"
        }
        Item {
            id: holder
            x: 40
            y: 70
            width: childrenRect.width
            height: childrenRect.height
        }
    }

    Component {
        id: hubButton
        Bench {
            HubButton {
                objectName: "subject"
                width: 160
                height: 36
                accessibleName: "Library"
                background: Rectangle { radius: 8; color: stage.palette.cardFill }
            }
        }
    }
    Component {
        id: settingsSwitch
        Bench {
            SettingsSwitch {
                objectName: "subject"
                width: 300
                palette: stage.palette
                label: "Launch at login"
            }
        }
    }
    Component {
        id: settingsPicker
        Bench {
            SettingsPicker {
                objectName: "subject"
                width: 200
                colors: stage.palette
                options: [{ value: "a", label: "Alpha" }, { value: "b", label: "Beta" }]
                selected: "a"
                accessibleName: "Choice"
            }
        }
    }
    Component {
        id: searchPill
        Bench {
            SearchPill {
                objectName: "subject"
                palette: stage.palette
                placeholder: "Search your words…"
                editable: true
            }
        }
    }
    Component {
        id: gateField
        Bench {
            GateField {
                objectName: "subject"
                width: 240
                palette: stage.palette
                placeholder: "Email"
                accessibleName: "Email"
            }
        }
    }
    Component {
        id: modesField
        Bench {
            ModesField {
                objectName: "subject"
                width: 240
                palette: stage.palette
                placeholder: "Mode name"
            }
        }
    }
    Component {
        id: dictionaryField
        Bench {
            DictionaryField {
                objectName: "subject"
                width: 240
                palette: stage.palette
                placeholder: "Word"
            }
        }
    }
    Component {
        id: onboardingButton
        Bench {
            OnboardingButton {
                objectName: "subject"
                title: "Next"
            }
        }
    }

    TestCase {
        name: "FocusRing"
        when: windowShown

        function cleanup() {
            stage.palette = HubPalettes.day
        }

        function test_tabDrawsTheRingAroundEveryKindOfControl_data() {
            var kinds = [
                { kind: "button", component: hubButton, field: false },
                { kind: "switch", component: settingsSwitch, field: false },
                { kind: "picker", component: settingsPicker, field: false },
                { kind: "search", component: searchPill, field: true },
                { kind: "gate-field", component: gateField, field: true },
                { kind: "modes-field", component: modesField, field: true },
                { kind: "dictionary-field", component: dictionaryField, field: true },
                { kind: "tour-button", component: onboardingButton, field: false },
            ]
            var rows = []
            for (var i = 0; i < kinds.length; ++i) {
                for (var night = 0; night < 2; ++night) {
                    var row = Object.assign({}, kinds[i])
                    row.night = night === 1
                    row.tag = kinds[i].kind + (night === 1 ? "-night" : "-day")
                    rows.push(row)
                }
            }
            return rows
        }

        // The ring's colour within what antialiasing changes.
        function isRing(colour) {
            var ring = HubPalettes.focusRing
            return Math.abs(colour.r - ring.r) < 0.16 && Math.abs(colour.g - ring.g) < 0.16
                && Math.abs(colour.b - ring.b) < 0.16
        }
        // Every focus ring of the control and of the parts inside it.
        function ringsOf(item) {
            var found = []
            var walk = function(node) {
                if (node.objectName === "focus-ring")
                    found.push(node)
                for (var i = 0; i < node.children.length; ++i)
                    walk(node.children[i])
            }
            walk(item)
            verify(found.length > 0, "the control has a focus ring")
            return found
        }
        function shownRing(rings) {
            for (var i = 0; i < rings.length; ++i)
                if (rings[i].visible)
                    return rings[i]
            return null
        }
        function ringPixelsAt(image, subject, ring) {
            var origin = ring.mapToItem(stage, 0, 0)
            // The middle of the ring's left and top edges, inside its 2-wide stroke.
            return [image.pixel(Math.round(origin.x + 1), Math.round(origin.y + ring.height / 2)),
                    image.pixel(Math.round(origin.x + ring.width / 2), Math.round(origin.y + 1))]
        }

        function test_tabDrawsTheRingAroundEveryKindOfControl(data) {
            stage.palette = data.night ? HubPalettes.night : HubPalettes.day
            var bench = createTemporaryObject(data.component, stage)
            verify(bench)
            var subject = findChild(bench, "subject")
            var rings = ringsOf(subject)
            findChild(bench, "start").forceActiveFocus(Qt.TabFocusReason)
            viewFrames.rendered(stage)
            var before = grabImage(stage)
            compare(shownRing(rings), null)

            keyClick(Qt.Key_Tab)
            tryVerify(function() { return shownRing(rings) !== null }, 2000, "Tab brings the ring")
            var ring = shownRing(rings)
            viewFrames.rendered(stage)
            var after = grabImage(stage)
            after.save(screenshotFolder + "/FocusRing-" + data.tag + ".png")
            verify(!before.equals(after), "the pixels change where the ring is")
            var pixels = ringPixelsAt(after, subject, ring)
            for (var i = 0; i < pixels.length; ++i)
                verify(isRing(pixels[i]), "the ring's colour shows: " + pixels[i])
            var unfocused = ringPixelsAt(before, subject, ring)
            for (var j = 0; j < unfocused.length; ++j)
                verify(!isRing(unfocused[j]), "no ring before the Tab: " + unfocused[j])

            // Back to where the Tab came from: the ring goes.
            keyClick(Qt.Key_Backtab)
            tryVerify(function() { return shownRing(rings) === null }, 2000, "Shift+Tab takes it away")

            // A click focuses a field (its ring shows while it has the keyboard), never a button.
            mouseClick(subject, subject.width / 2, subject.height / 2)
            viewFrames.rendered(stage)
            compare(shownRing(rings) !== null, data.field, "after a click")
        }
    }
}
