#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace AppCore {

// A decoded bitmap: `width` × `height` pixels, row by row from the top, four bytes per pixel
// in the order red, green, blue, alpha (alpha not premultiplied), rows without padding.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    bool operator==(const DecodedImage&) const = default;
};

// Turns the bytes of an image file (PNG, JPEG) into a bitmap. Implemented outside AppCore
// (Platform::QtImageDecoder) so that AppCore needs no image library. May be called from any
// thread; an implementation keeps no state between calls.
class ImageDecoding {
public:
    virtual ~ImageDecoding() = default;

    // The first image of the file, or no value when the bytes are not an image the decoder
    // understands.
    virtual std::optional<DecodedImage> decode(std::span<const std::uint8_t> bytes) const = 0;
};

} // namespace AppCore
