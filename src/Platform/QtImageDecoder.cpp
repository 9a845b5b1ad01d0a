#include "Platform/QtImageDecoder.h"

#include <cstring>
#include <limits>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

namespace Platform {

std::optional<AppCore::DecodedImage> QtImageDecoder::decode(std::span<const std::uint8_t> bytes) const
{
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<qsizetype>::max()))
        return std::nullopt;
    // The bytes outlive the reader, so Qt may read them in place.
    QByteArray data
        = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    image = image.convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull())
        return std::nullopt;

    AppCore::DecodedImage decoded;
    decoded.width = image.width();
    decoded.height = image.height();
    const auto rowBytes = static_cast<std::size_t>(decoded.width) * 4;
    decoded.pixels.resize(rowBytes * static_cast<std::size_t>(decoded.height));
    // Scan lines may be padded; the decoded form has none.
    for (int row = 0; row < decoded.height; ++row)
        std::memcpy(
            decoded.pixels.data() + rowBytes * static_cast<std::size_t>(row), image.constScanLine(row), rowBytes);
    return decoded;
}

} // namespace Platform
