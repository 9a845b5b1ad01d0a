#pragma once

#include "AppCore/ImageDecoding.h"

namespace Platform {

// Image decoding with Qt's QImageReader (PNG built in; JPEG and others through Qt's image
// format plugins). Needs no QGuiApplication; may be called from any thread.
class QtImageDecoder : public AppCore::ImageDecoding {
public:
    std::optional<AppCore::DecodedImage> decode(std::span<const std::uint8_t> bytes) const override;
};

} // namespace Platform
