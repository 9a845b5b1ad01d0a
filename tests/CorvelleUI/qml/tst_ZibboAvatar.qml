import QtQuick
import QtTest
import CorvelleUI

// The companion's small portrait beside the chat's replies: marble, 27 × 27, moving only while
// it types without reduced motion.
Rectangle {
    id: stage
    width: 120
    height: 60
    color: "white"

    Component {
        id: avatarComponent
        ZibboAvatar { x: 10; y: 10 }
    }

    TestCase {
        name: "ZibboAvatar"
        when: windowShown

        function test_itMovesOnlyWhileTypingWithoutReducedMotion_data() {
            return [
                { tag: "resting", typing: false, reduce: false, moving: false },
                { tag: "typing", typing: true, reduce: false, moving: true },
                { tag: "typing under reduced motion", typing: true, reduce: true, moving: false },
                { tag: "resting under reduced motion", typing: false, reduce: true, moving: false },
            ]
        }
        function test_itMovesOnlyWhileTypingWithoutReducedMotion(data) {
            var avatar = createTemporaryObject(avatarComponent, stage, { typing: data.typing, reduceMotion: data.reduce })
            verify(avatar !== null)
            compare(avatar.width, 27)
            compare(avatar.height, 27)
            verify(avatar.portrait.marble)
            tryCompare(avatar.portrait, "animating", data.moving)
            // The first frame is always drawn; a frame already on its way for the last case's
            // moving portrait can end the wait for rendering before it.
            tryVerify(function() { return avatar.portrait.paintCount > 0 }, 5000, "the first frame is drawn")
            viewFrames.rendered(avatar)
            const painted = avatar.portrait.paintCount
            if (data.moving) {
                tryVerify(function() { return avatar.portrait.paintCount > painted }, 5000, "it paints new frames")
            } else {
                wait(200)
                compare(avatar.portrait.paintCount, painted, "a resting portrait paints no frames")
            }
            var image = grabImage(avatar)
            image.save(screenshotFolder + "/ZibboAvatar-" + data.tag.replace(/ /g, "-") + ".png")
            // Something of the ghost is drawn in the square.
            var inked = 0
            for (var y = 0; y < 27; y += 3)
                for (var x = 0; x < 27; x += 3)
                    if (image.pixel(x, y).r < 0.9 || image.pixel(x, y).b < 0.9) ++inked
            verify(inked > 3, "the portrait draws")
        }

        function test_itStopsWhenTheTypingEnds() {
            var avatar = createTemporaryObject(avatarComponent, stage, { typing: true })
            tryCompare(avatar.portrait, "animating", true)
            avatar.typing = false
            tryCompare(avatar.portrait, "animating", false)
        }
    }
}
