// Pixel checks shared by the view tests.
.pragma library

// Whether a grabbed pixel is within `tolerance` (0–255) of the colour (r, g, b).
function near(pixel, r, g, b, tolerance) {
    return Math.abs(pixel.r * 255 - r) <= tolerance && Math.abs(pixel.g * 255 - g) <= tolerance
        && Math.abs(pixel.b * 255 - b) <= tolerance
}

// How many pixels of the image's rectangle are dark like ink (each channel below 120).
function inkPixels(image, x, y, width, height) {
    var count = 0
    for (var j = Math.floor(y); j < Math.floor(y + height); ++j) {
        for (var i = Math.floor(x); i < Math.floor(x + width); ++i) {
            var p = image.pixel(i, j)
            if (p.r < 0.47 && p.g < 0.47 && p.b < 0.47)
                ++count
        }
    }
    return count
}

// The rows a list keeps for reuse: the children of its content that `isRow` accepts and that the
// list no longer holds for any index of its model. The current item, which the list keeps made
// for its index even when scrolled away, is one of its rows, not a kept one.
function keptRows(list, isRow) {
    var held = list.currentItem ? [list.currentItem] : []
    for (var i = 0; i < list.count; ++i) {
        var item = list.itemAtIndex(i)
        if (item)
            held.push(item)
    }
    var kept = []
    var children = list.contentItem.children
    for (var c = 0; c < children.length; ++c) {
        if (isRow(children[c]) && held.indexOf(children[c]) < 0)
            kept.push(children[c])
    }
    return kept
}
