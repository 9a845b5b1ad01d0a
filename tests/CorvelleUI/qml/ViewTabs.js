// Keyboard walks shared by the view tests.
.pragma library

// Where the keyboard goes from `first`, one `tab()` after another, until it comes back to it (at
// most 60 stops): each stop's item, its name (object name, else accessible name) and its place
// on `view`.
function stops(window, view, first, tab) {
    first.forceActiveFocus(Qt.TabFocusReason)
    var found = []
    for (var i = 0; i < 60; ++i) {
        var item = window.activeFocusItem
        if (!item || (i > 0 && item === first))
            break
        var at = item.mapToItem(view, 0, 0)
        found.push({ item: item, name: item.objectName || item.Accessible.name || String(item), x: at.x, y: at.y })
        tab()
    }
    return found
}

// That the stops come in reading order: each one lower on the page than the one before, or on the
// same line (within 6) and further right. `test` is the TestCase that reports.
function verifyReadingOrder(found, test) {
    for (var i = 1; i < found.length; ++i) {
        var before = found[i - 1]
        var now = found[i]
        var sameLine = Math.abs(now.y - before.y) <= 6
        test.verify(sameLine ? now.x > before.x : now.y > before.y,
                    "'" + now.name + "' (" + Math.round(now.x) + ", " + Math.round(now.y) + ") comes after '"
                    + before.name + "' (" + Math.round(before.x) + ", " + Math.round(before.y) + ")")
    }
}
