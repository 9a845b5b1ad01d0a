#include "CorvelleUI/Room/SkinStyles.h"

#include <utility>

#include <QColor>
#include <QVariantMap>

namespace CorvelleUI {

SkinStyles::SkinStyles(AppCore::SkinCatalog catalog, TextureLoader loader, QObject* parent)
    : QObject(parent)
    , catalog_(std::move(catalog))
    , loader_(std::move(loader))
{
}

SkinStyles::~SkinStyles() = default;

SkinStyles::TextureLoader SkinStyles::bundleLoader(
    std::filesystem::path bundle, std::shared_ptr<const AppCore::ImageDecoding> decoder)
{
    return [bundle = std::move(bundle), decoder = std::move(decoder)](
               const std::string& asset) -> std::optional<AppCore::DecodedImage> {
        if (!decoder) {
            return std::nullopt;
        }
        return AppCore::SkinCatalog::textureImage(bundle, asset, *decoder);
    };
}

CharacterKit::ResolvedSkinStyle SkinStyles::style(std::string_view skinID) const
{
    if (skinID == AppCore::SkinCatalog::commonSkinID) {
        return CharacterKit::ResolvedSkinStyle::classic();
    }
    const auto skin = catalog_.skin(skinID);
    if (!skin) {
        return CharacterKit::ResolvedSkinStyle::classic();
    }
    std::shared_ptr<const AppCore::DecodedImage> image;
    if (skin->material.textureAsset) {
        image = texture(*skin->material.textureAsset);
    }
    return CharacterKit::ResolvedSkinStyle(skin->material, std::move(image));
}

std::shared_ptr<const AppCore::DecodedImage> SkinStyles::texture(const std::string& asset) const
{
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = textures_.find(asset); found != textures_.end()) {
            return found->second;
        }
        ++loads_;
    }
    std::shared_ptr<const AppCore::DecodedImage> loaded;
    if (loader_) {
        if (auto image = loader_(asset)) {
            loaded = std::make_shared<const AppCore::DecodedImage>(std::move(*image));
        }
    }
    const std::lock_guard lock(mutex_);
    // Two first asks at once both load; the first answer stays, so every style shares one image.
    return textures_.try_emplace(asset, std::move(loaded)).first->second;
}

int SkinStyles::textureLoads() const
{
    const std::lock_guard lock(mutex_);
    return loads_;
}

bool SkinStyles::hasSkin(const QString& skinID) const
{
    return catalog_.skin(skinID.toStdString()).has_value();
}

QString SkinStyles::skinName(const QString& skinID) const
{
    const auto skin = catalog_.skin(skinID.toStdString());
    return skin ? QString::fromStdString(skin->name) : QString();
}

QVariantList SkinStyles::bodyGradient(const QString& skinID) const
{
    QVariantList stops;
    for (const auto& stop : style(skinID.toStdString()).bodyStops) {
        stops.append(QVariantMap { { QStringLiteral("color"),
                                       QColor::fromRgbF(static_cast<float>(stop.color.rgb.r),
                                           static_cast<float>(stop.color.rgb.g), static_cast<float>(stop.color.rgb.b),
                                           static_cast<float>(stop.color.opacity)) },
            { QStringLiteral("location"), stop.location } });
    }
    return stops;
}

bool SkinStyles::isDiagonal(const QString& skinID) const
{
    return style(skinID.toStdString()).diagonal;
}

} // namespace CorvelleUI
