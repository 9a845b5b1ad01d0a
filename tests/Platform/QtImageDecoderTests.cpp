#include "Platform/QtImageDecoder.h"

#include <fstream>
#include <iterator>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "AppCore/ResourceBundle.h"

namespace Platform {
namespace {

std::vector<std::uint8_t> encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return { bytes.begin(), bytes.end() };
}

TEST(QtImageDecoder, DecodesAPngIntoStraightRgbaRows)
{
    // 3 × 2, so rows of the source are not a multiple of four bytes wide.
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixelColor(0, 0, QColor(255, 0, 0, 255));
    image.setPixelColor(2, 0, QColor(0, 0, 255, 255));
    image.setPixelColor(1, 1, QColor(0, 255, 0, 128));

    auto decoded = QtImageDecoder().decode(encoded(image, "PNG"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 3);
    EXPECT_EQ(decoded->height, 2);
    ASSERT_EQ(decoded->pixels.size(), 3u * 2u * 4u);
    auto pixel = [&](int x, int y) {
        auto at = decoded->pixels.begin() + (y * 3 + x) * 4;
        return std::vector<std::uint8_t>(at, at + 4);
    };
    EXPECT_EQ(pixel(0, 0), (std::vector<std::uint8_t> { 255, 0, 0, 255 }));
    EXPECT_EQ(pixel(2, 0), (std::vector<std::uint8_t> { 0, 0, 255, 255 }));
    EXPECT_EQ(pixel(1, 1), (std::vector<std::uint8_t> { 0, 255, 0, 128 }));
    EXPECT_EQ(pixel(0, 1)[3], 0);
}

TEST(QtImageDecoder, DecodesAJpeg)
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(QColor(200, 200, 200));
    auto decoded = QtImageDecoder().decode(encoded(image, "JPEG"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 8);
    EXPECT_EQ(decoded->height, 4);
    EXPECT_EQ(decoded->pixels[3], 255);
}

TEST(QtImageDecoder, GivesNoImageForBytesThatAreNotOne)
{
    QtImageDecoder decoder;
    const std::string text = "definitely not an image";
    EXPECT_EQ(decoder.decode({ reinterpret_cast<const std::uint8_t*>(text.data()), text.size() }), std::nullopt);
    EXPECT_EQ(decoder.decode({}), std::nullopt);

    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    auto truncated = encoded(image, "PNG");
    truncated.resize(truncated.size() / 2);
    EXPECT_EQ(decoder.decode(truncated), std::nullopt);
}

TEST(QtImageDecoder, DecodesTheShippedMarbleTexture)
{
    std::ifstream stream(AppCore::ResourceBundle::folder() / "Skins" / "marble.png", std::ios::binary);
    std::vector<std::uint8_t> bytes { std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>() };
    auto decoded = QtImageDecoder().decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_GT(decoded->width, 0);
    EXPECT_EQ(decoded->pixels.size(), static_cast<std::size_t>(decoded->width) * decoded->height * 4);
}

} // namespace
} // namespace Platform
