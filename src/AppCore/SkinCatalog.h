#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "AppCore/ImageDecoding.h"
#include "AppCore/SkinSpec.h"

namespace AppCore {

// Every skin the companion can wear, read from the skin manifests of the resource bundle.
// A plain value: built once at launch and passed on; nothing changes it afterwards. All
// members run synchronously on the caller's thread and take no locks.
struct SkinCatalog {
    // The default skin, also the database's default for the equipped skin.
    static constexpr std::string_view commonSkinID = "skin_common";

    // Every skin in catalogue order: by family in declared order, then by id; skins that
    // agree in both keep the order they were supplied in. Duplicate ids are kept.
    std::vector<SkinSpec> all;

    SkinCatalog() = default;
    // Sorts `skins` into catalogue order, keeping every element.
    explicit SkinCatalog(std::vector<SkinSpec> skins);

    // The catalogue of the manifests in the process's resource bundle (ResourceBundle::folder,
    // which stops the process when there is no bundle).
    static SkinCatalog loadFromBundle();
    // The catalogue of the manifests in `bundle`: the ".json" files whose names begin with
    // "skin_" in its folder "Skins", then at its top level (a name seen in "Skins" hides the
    // same name at the top level), decoded in file-name order. A manifest that cannot be read
    // or decoded is logged and left out. Never fails; the result may be empty.
    static SkinCatalog loadFromBundle(const std::filesystem::path& bundle);

    // The first skin of `all` whose id is exactly `id`.
    std::optional<SkinSpec> skin(std::string_view id) const;

    // The texture image of a base name (a material's `textureAsset`, without extension) from
    // the process's resource bundle, decoded by `decoder`. Tries name.jpg, name.jpeg and
    // name.png, each first in "Skins", then at the top level; the first that decodes wins.
    // No value when none does (silently) or when the name is not a bare file name. Reads the
    // files again on every call.
    static std::optional<DecodedImage> textureImage(std::string_view baseName, const ImageDecoding& decoder);
    static std::optional<DecodedImage> textureImage(
        const std::filesystem::path& bundle, std::string_view baseName, const ImageDecoding& decoder);

    bool operator==(const SkinCatalog&) const = default;
};

} // namespace AppCore
