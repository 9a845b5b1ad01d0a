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
