#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "AppCore/ImageDecoding.h"
#include "AppCore/SkinCatalog.h"
#include "CharacterKit/ResolvedSkinStyle.h"

namespace CorvelleUI {

// Every page's way from a skin id to its drawable style: the classic look for the common skin
// and for an id the catalogue does not know, otherwise the skin's material with its texture.
// Textures are loaded once per asset name and kept, failed loads included, so a missing file is
// looked for once. One object for the whole hub, made at launch; views take it as their `styles`.
// Any thread; the loader is called without the lock held.
class SkinStyles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application makes the skin styles once")

public:
    // The image of a texture asset name; none when it cannot be loaded.
    using TextureLoader = std::function<std::optional<AppCore::DecodedImage>(const std::string& asset)>;

    SkinStyles(AppCore::SkinCatalog catalog, TextureLoader loader, QObject* parent = nullptr);
    ~SkinStyles() override;

    // Texture files from the resource bundle's skin folders, through `decoder`.
    static TextureLoader bundleLoader(std::filesystem::path bundle, std::shared_ptr<const AppCore::ImageDecoding> decoder);

    const AppCore::SkinCatalog& catalog() const { return catalog_; }
    CharacterKit::ResolvedSkinStyle style(std::string_view skinID) const;
    // The texture of an asset name, loaded on the first ask; null when it does not load.
    std::shared_ptr<const AppCore::DecodedImage> texture(const std::string& asset) const;
    // How many times the loader ran, for tests of the cache.
    int textureLoads() const;

    // Whether the catalogue holds the skin, and its name ("" when it does not).
    Q_INVOKABLE bool hasSkin(const QString& skinID) const;
    Q_INVOKABLE QString skinName(const QString& skinID) const;
    // The style's body gradient as maps of `color` and `location`, and whether it runs corner
    // to corner.
    Q_INVOKABLE QVariantList bodyGradient(const QString& skinID) const;
    Q_INVOKABLE bool isDiagonal(const QString& skinID) const;

Q_SIGNALS:
    // Never emitted: the catalogue and the textures do not change while the process lives.
    void changed();

private:
    AppCore::SkinCatalog catalog_;
    TextureLoader loader_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, std::shared_ptr<const AppCore::DecodedImage>, std::less<>> textures_;
    mutable int loads_ = 0;
};

} // namespace CorvelleUI
