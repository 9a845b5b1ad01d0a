#include "CorvelleUI/Room/BrandMarble.h"

#include <cstring>
#include <limits>

#include <QByteArray>
#include <QImage>

#include "CharacterUI/PaintSupport.h"

namespace CorvelleUI::BrandMarble {

namespace {

class BrandMarbleDecoder : public AppCore::ImageDecoding {
public:
    std::optional<AppCore::DecodedImage> decode(std::span<const std::uint8_t> bytes) const override
    {
        if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            return std::nullopt;
        }
        QImage image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
        if (image.isNull()) {
            return std::nullopt;
        }
        image = image.convertToFormat(QImage::Format_RGBA8888);
        AppCore::DecodedImage decoded;
        decoded.width = image.width();
        decoded.height = image.height();
        const auto rowBytes = static_cast<std::size_t>(decoded.width) * 4;
        decoded.pixels.resize(rowBytes * static_cast<std::size_t>(decoded.height));
        for (int row = 0; row < decoded.height; ++row) {
            std::memcpy(
                decoded.pixels.data() + rowBytes * static_cast<std::size_t>(row), image.constScanLine(row), rowBytes);
        }
        return decoded;
    }
};

constexpr std::string_view brandMarbleTextureName = "marble";
constexpr std::string_view brandMarbleSkinID = "skin_marble";

} // namespace

const AppCore::ImageDecoding& imageDecoder()
{
    static const BrandMarbleDecoder decoder;
    return decoder;
}

std::shared_ptr<const AppCore::DecodedImage> texture()
{
    static const std::shared_ptr<const AppCore::DecodedImage> image = []() -> std::shared_ptr<const AppCore::DecodedImage> {
        if (auto decoded = AppCore::SkinCatalog::textureImage(brandMarbleTextureName, imageDecoder())) {
            return std::make_shared<const AppCore::DecodedImage>(std::move(*decoded));
        }
        return nullptr;
    }();
    return image;
}

const QImage& textureImage()
{
    static const QImage image = texture() ? CharacterUI::textureImage(*texture()) : QImage();
    return image;
}

CharacterKit::ResolvedSkinStyle makeStyle(
    const AppCore::SkinCatalog& catalog, std::shared_ptr<const AppCore::DecodedImage> texture)
{
    const auto skin = catalog.skin(brandMarbleSkinID);
    if (!skin) {
        return CharacterKit::ResolvedSkinStyle::classic();
    }
    return CharacterKit::ResolvedSkinStyle(skin->material, std::move(texture));
}

const CharacterKit::ResolvedSkinStyle& style()
{
    static const CharacterKit::ResolvedSkinStyle brand = makeStyle(AppCore::SkinCatalog::loadFromBundle(), texture());
    return brand;
}

} // namespace CorvelleUI::BrandMarble
