#include "AppCore/SkinCatalog.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "AppCore/ResourceBundle.h"
#include "Support/Log.h"
#include "TestSupport/ScratchFolder.h"

namespace AppCore {
namespace {

namespace fs = std::filesystem;
using Support::Json::json;

// A scratch resource bundle, removed with its contents at the end of the test.
class ScratchBundle {
public:
    const fs::path& root() const { return folder_.path(); }

    void write(const fs::path& relative, const std::string& content) const
    {
        fs::create_directories((root() / relative).parent_path());
        std::ofstream(root() / relative, std::ios::binary) << content;
    }

    void writeSkin(const fs::path& relative, const std::string& id, SkinFamily family = SkinFamily::collection,
        const std::string& name = "Skin") const
    {
        write(relative, manifest(id, family, name).dump());
    }

    static json manifest(const std::string& id, SkinFamily family, const std::string& name)
    {
        json result = json::parse(R"({
            "criterion": { "alwaysOwned": {} },
            "material": {
                "bodyStops": [ { "hex": "#FFF", "location": 0 }, { "hex": "#000", "location": 1 } ],
                "bodyAxis": "vertical", "outlineHex": "#123", "outlineOpacity": 1,
                "inkHex": "#456", "shimmer": false
            }
        })");
        result["id"] = id;
        result["name"] = name;
        result["family"] = toString(family);
        result["story"] = "A story.";
        return result;
    }

private:
    TestSupport::ScratchFolder folder_ { "skins" };
};

SkinSpec spec(const std::string& id, SkinFamily family, const std::string& name = "Skin")
{
    return ScratchBundle::manifest(id, family, name).get<SkinSpec>();
}

std::vector<std::string> idsOf(const SkinCatalog& catalog)
{
    std::vector<std::string> ids;
    for (const auto& skin : catalog.all)
        ids.push_back(skin.id);
    return ids;
}

std::vector<std::string> namesOf(const SkinCatalog& catalog)
{
    std::vector<std::string> names;
    for (const auto& skin : catalog.all)
        names.push_back(skin.name);
    return names;
}

// Understands files of the form "image <width>": a width × 1 image. Anything else fails.
class FakeDecoder : public ImageDecoding {
public:
    std::optional<DecodedImage> decode(std::span<const std::uint8_t> bytes) const override
    {
        std::string text(bytes.begin(), bytes.end());
        if (!text.starts_with("image "))
            return std::nullopt;
        int width = std::stoi(text.substr(6));
        return DecodedImage { width, 1, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * 4, 0xFF) };
    }
};

TEST(SkinCatalog, SortsByFamilyThenIdKeepingDuplicatesInSuppliedOrder)
{
    SkinCatalog catalog({ spec("a", SkinFamily::secret), spec("z", SkinFamily::collection),
        spec("m", SkinFamily::mission, "first"), spec("b", SkinFamily::mission),
        spec("m", SkinFamily::mission, "second"), spec("c", SkinFamily::seasonal), spec("c", SkinFamily::founding) });
    EXPECT_EQ(idsOf(catalog), (std::vector<std::string> { "z", "c", "b", "m", "m", "a", "c" }));
    EXPECT_EQ(catalog.all[3].name, "first");
    EXPECT_EQ(catalog.all[4].name, "second");
    EXPECT_EQ(catalog.skin("m")->name, "first");
}

TEST(SkinCatalog, LooksUpTheFirstSkinWithExactlyThatId)
{
    SkinCatalog catalog({ spec("skin_common", SkinFamily::collection), spec("skin_host", SkinFamily::referral) });
    ASSERT_TRUE(catalog.skin(SkinCatalog::commonSkinID));
    EXPECT_EQ(catalog.skin("skin_host")->family, SkinFamily::referral);
    EXPECT_EQ(catalog.skin(""), std::nullopt);
    EXPECT_EQ(catalog.skin("SKIN_COMMON"), std::nullopt);
    EXPECT_EQ(catalog.skin("skin_missing"), std::nullopt);
    EXPECT_EQ(SkinCatalog().skin("skin_common"), std::nullopt);
}

TEST(SkinCatalog, ReadsOnlySkinManifestsWithSkinsHidingTheTopLevel)
{
    ScratchBundle bundle;
    bundle.writeSkin("Skins/skin_a.json", "from_skins");
    bundle.writeSkin("skin_a.json", "from_top_level");
    bundle.writeSkin("skin_top.json", "top_only");
    bundle.writeSkin("skin_.json", "bare_prefix");
    bundle.writeSkin("a.json", "no_prefix");
    bundle.writeSkin("Skins/Skin_b.json", "capital_prefix");
    bundle.writeSkin("Skins/skin_c.txt", "other_extension");
    bundle.writeSkin("Skins/nested/skin_d.json", "nested");

    Support::Log::Capture log;
    SkinCatalog catalog = SkinCatalog::loadFromBundle(bundle.root());
    EXPECT_EQ(idsOf(catalog), (std::vector<std::string> { "bare_prefix", "from_skins", "top_only" }));
    EXPECT_TRUE(log.lines().empty());
}

TEST(SkinCatalog, LogsAndSkipsManifestsThatDoNotDecode)
{
    ScratchBundle bundle;
    bundle.writeSkin("Skins/skin_good.json", "good");
    json badColour = ScratchBundle::manifest("bad", SkinFamily::collection, "Bad");
    badColour["material"]["inkHex"] = "#12";
    bundle.write("Skins/skin_bad_colour.json", badColour.dump());
    bundle.write("Skins/skin_not_json.json", "{ \"id\": ");
    bundle.writeSkin("skin_other.json", "other");

    Support::Log::Capture log;
    SkinCatalog catalog = SkinCatalog::loadFromBundle(bundle.root());
    EXPECT_EQ(idsOf(catalog), (std::vector<std::string> { "good", "other" }));
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
        "SkinCatalog: skipping malformed manifest skin_bad_colour.json — '#12' is not a #RRGGBB / #RGB hex color");
    EXPECT_TRUE(lines[1].starts_with("SkinCatalog: skipping malformed manifest skin_not_json.json — "));
}

TEST(SkinCatalog, OrdersLoadedSkinsByFamilyAndDuplicatesByFileName)
{
    ScratchBundle bundle;
    bundle.writeSkin("Skins/skin_1.json", "a", SkinFamily::secret);
    bundle.writeSkin("Skins/skin_2.json", "z", SkinFamily::collection);
    bundle.writeSkin("Skins/skin_b.json", "twin", SkinFamily::event, "later file");
    bundle.writeSkin("Skins/skin_a.json", "twin", SkinFamily::event, "earlier file");

    SkinCatalog catalog = SkinCatalog::loadFromBundle(bundle.root());
    EXPECT_EQ(idsOf(catalog), (std::vector<std::string> { "z", "twin", "twin", "a" }));
    EXPECT_EQ(namesOf(catalog)[1], "earlier file");
    EXPECT_EQ(catalog.skin("twin")->name, "earlier file");
}

TEST(SkinCatalog, AnEmptyBundleGivesAnEmptyCatalog)
{
    ScratchBundle bundle;
    EXPECT_TRUE(SkinCatalog::loadFromBundle(bundle.root()).all.empty());
    EXPECT_TRUE(SkinCatalog::loadFromBundle(bundle.root() / "missing").all.empty());
}

TEST(SkinCatalog, LoadsTexturesByExtensionBeforePlace)
{
    ScratchBundle bundle;
    FakeDecoder decoder;
    bundle.write("Skins/cloth.png", "image 3");
    bundle.write("cloth.jpg", "image 1");
    bundle.write("Skins/stone.jpg", "corrupt");
    bundle.write("stone.jpeg", "image 2");
    bundle.write("paper.png", "image 4");

    auto width = [&](const char* name) {
        auto image = SkinCatalog::textureImage(bundle.root(), name, decoder);
        return image ? image->width : 0;
    };
    EXPECT_EQ(width("cloth"), 1);
    EXPECT_EQ(width("stone"), 2);
    EXPECT_EQ(width("paper"), 4);
    EXPECT_EQ(width("missing"), 0);
    EXPECT_EQ(width("missing"), 0);
    EXPECT_EQ(width(""), 0);
}

TEST(SkinCatalog, ReadsTheTextureAgainOnEveryCall)
{
    ScratchBundle bundle;
    FakeDecoder decoder;
    bundle.write("Skins/cloth.png", "image 3");
    EXPECT_EQ(SkinCatalog::textureImage(bundle.root(), "cloth", decoder)->width, 3);
    bundle.write("Skins/cloth.png", "image 5");
    EXPECT_EQ(SkinCatalog::textureImage(bundle.root(), "cloth", decoder)->width, 5);
    fs::remove(bundle.root() / "Skins/cloth.png");
    EXPECT_EQ(SkinCatalog::textureImage(bundle.root(), "cloth", decoder), std::nullopt);
}

TEST(SkinCatalog, RefusesTextureNamesThatLeaveTheBundle)
{
    ScratchBundle bundle;
    FakeDecoder decoder;
    bundle.write("outside.png", "image 1");
    bundle.write("Skins/inner/deep.png", "image 2");
    EXPECT_EQ(SkinCatalog::textureImage(bundle.root() / "bundle", "../outside", decoder), std::nullopt);
    EXPECT_EQ(SkinCatalog::textureImage(bundle.root(), "inner/deep", decoder), std::nullopt);
    EXPECT_EQ(SkinCatalog::textureImage(bundle.root(), "..", decoder), std::nullopt);
}

TEST(SkinCatalog, ShippedManifestsAllDecode)
{
    const fs::path skins = ResourceBundle::folder() / "Skins";
    std::size_t manifests = 0;
    for (const auto& entry : fs::directory_iterator(skins)) {
        std::string name = entry.path().filename().string();
        if (!name.starts_with("skin_") || entry.path().extension() != ".json")
            continue;
        SCOPED_TRACE(name);
        ++manifests;
        std::ifstream stream(entry.path());
        try {
            (void)json::parse(stream).get<SkinSpec>();
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }

    Support::Log::Capture log;
    SkinCatalog catalog = SkinCatalog::loadFromBundle();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(catalog.all.size(), manifests);
    auto shippedIds = idsOf(catalog);
    std::set<std::string> ids(shippedIds.begin(), shippedIds.end());
    EXPECT_EQ(ids.size(), catalog.all.size()) << "shipped ids are unique";
    std::set<SkinFamily> families;
    for (const auto& skin : catalog.all)
        families.insert(skin.family);
    EXPECT_EQ(families.size(), 7u) << "every family has a skin";
}

TEST(SkinCatalog, ShipsTheSkinsTheRestOfTheSystemNames)
{
    SkinCatalog catalog = SkinCatalog::loadFromBundle();
    auto common = catalog.skin(SkinCatalog::commonSkinID);
    ASSERT_TRUE(common);
    EXPECT_EQ(common->criterion, UnlockCriterion::alwaysOwned());

    auto marble = catalog.skin("skin_marble");
    ASSERT_TRUE(marble);
    EXPECT_EQ(marble->material.textureAsset, "marble");
    EXPECT_TRUE(fs::is_regular_file(ResourceBundle::folder() / "Skins" / "marble.png"));

    const std::map<std::string, std::string> missionRewards { { "skin_tailor", "m_three_apps" },
        { "skin_scribe", "m_first_meeting" }, { "skin_librarian", "m_first_recall" }, { "skin_steady", "m_seven_days" },
        { "skin_centurion", "m_hundred" }, { "skin_host", "m_bring_three" } };
    for (const auto& [id, mission] : missionRewards) {
        SCOPED_TRACE(id);
        auto skin = catalog.skin(id);
        ASSERT_TRUE(skin);
        EXPECT_EQ(skin->criterion, UnlockCriterion::mission(mission));
    }
}

} // namespace
} // namespace AppCore
