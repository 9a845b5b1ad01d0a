#include "CorvelleUI/Room/SkinStyles.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppCore/ResourceBundle.h"
#include "CorvelleUI/Room/BrandMarble.h"

namespace {

using CorvelleUI::SkinStyles;

AppCore::SkinSpec skinWith(std::string id, std::optional<std::string> texture)
{
    AppCore::SkinSpec skin;
    skin.id = id;
    skin.name = "Name of " + id;
    skin.material.bodyStops = { { "#112233", 0 }, { "#445566", 1 } };
    skin.material.bodyAxis = "vertical";
    skin.material.outlineHex = "#000000";
    skin.material.outlineOpacity = 1;
    skin.material.inkHex = "#101010";
    skin.material.textureAsset = std::move(texture);
    return skin;
}

AppCore::DecodedImage onePixel()
{
    return AppCore::DecodedImage { 1, 1, { 10, 20, 30, 255 } };
}

} // namespace

TEST(SkinStyles, TheCommonSkinAndUnknownIdsAreClassicOthersTheirMaterial)
{
    std::vector<AppCore::SkinSpec> skins { skinWith("skin_common", std::nullopt), skinWith("skin_plain", std::nullopt) };
    SkinStyles styles(AppCore::SkinCatalog(skins), {});
    EXPECT_EQ(styles.style("skin_common"), CharacterKit::ResolvedSkinStyle::classic()) << "even with a manifest";
    EXPECT_EQ(styles.style("skin_nobody"), CharacterKit::ResolvedSkinStyle::classic());
    EXPECT_EQ(styles.style(""), CharacterKit::ResolvedSkinStyle::classic());
    const auto plain = styles.style("skin_plain");
    EXPECT_FALSE(plain.isClassic);
    EXPECT_EQ(plain, CharacterKit::ResolvedSkinStyle(skins[1].material, nullptr));
    EXPECT_TRUE(styles.hasSkin(QStringLiteral("skin_plain")));
    EXPECT_FALSE(styles.hasSkin(QStringLiteral("skin_nobody")));
    EXPECT_EQ(styles.skinName(QStringLiteral("skin_plain")), QStringLiteral("Name of skin_plain"));
    EXPECT_EQ(styles.skinName(QStringLiteral("skin_nobody")), QString());
}

TEST(SkinStyles, EachTextureIsLoadedOnceFailuresIncludedAndSharedByItsSkins)
{
    std::map<std::string, int> asked;
    SkinStyles styles(AppCore::SkinCatalog({ skinWith("skin_a", "paper"), skinWith("skin_b", "paper"),
                          skinWith("skin_c", "missing") }),
        [&asked](const std::string& asset) -> std::optional<AppCore::DecodedImage> {
            ++asked[asset];
            if (asset == "paper") {
                return onePixel();
            }
            return std::nullopt;
        });
    const auto a = styles.style("skin_a");
    const auto b = styles.style("skin_b");
    ASSERT_TRUE(a.texture);
    EXPECT_EQ(*a.texture, onePixel());
    EXPECT_EQ(a.texture, b.texture) << "one image for both skins";
    EXPECT_FALSE(styles.style("skin_c").texture);
    EXPECT_FALSE(styles.style("skin_c").texture);
    styles.style("skin_a");
    EXPECT_EQ(asked["paper"], 1);
    EXPECT_EQ(asked["missing"], 1) << "a failed load is remembered";
    EXPECT_EQ(styles.textureLoads(), 2);
}

TEST(SkinStyles, TheBundleLoaderReadsTheSkinFolderAndRefusesWithoutADecoder)
{
    const std::shared_ptr<const AppCore::ImageDecoding> decoder(
        &CorvelleUI::BrandMarble::imageDecoder(), [](const AppCore::ImageDecoding*) {});
    const auto loader = SkinStyles::bundleLoader(AppCore::ResourceBundle::folder(), decoder);
    const auto marble = loader("marble");
    ASSERT_TRUE(marble);
    EXPECT_GT(marble->width, 0);
    EXPECT_FALSE(loader("no_such_texture"));
    EXPECT_FALSE(loader("../Skins/marble")) << "only bare names";
    EXPECT_FALSE(SkinStyles::bundleLoader(AppCore::ResourceBundle::folder(), nullptr)("marble"));
}
