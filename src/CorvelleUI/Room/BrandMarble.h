#pragma once

#include <memory>

#include <QImage>

#include "AppCore/ImageDecoding.h"
#include "AppCore/SkinCatalog.h"
#include "CharacterKit/ResolvedSkinStyle.h"

namespace CorvelleUI {

// The brand's marble look, read once from the program's own skin resources and kept for the
// life of the process (a skin or texture added later is not picked up). Safe to first touch
// from several threads.
namespace BrandMarble {

// The texture image named "marble"; null when it does not load.
std::shared_ptr<const AppCore::DecodedImage> texture();
// The same as a drawable image, for the glyph; a null image without the texture.
const QImage& textureImage();
// The style of "skin_marble" with the "marble" texture whatever its manifest names; the classic
// style when the catalogue lacks the skin.
const CharacterKit::ResolvedSkinStyle& style();

// The rule of `style` for a given catalogue and texture.
CharacterKit::ResolvedSkinStyle makeStyle(
    const AppCore::SkinCatalog& catalog, std::shared_ptr<const AppCore::DecodedImage> texture);

// Texture files decoded with Qt's image readers, for drawings of this module that run before
// (or without) the application's platform layer.
const AppCore::ImageDecoding& imageDecoder();

} // namespace BrandMarble

} // namespace CorvelleUI
