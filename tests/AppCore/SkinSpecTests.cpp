#include "AppCore/SkinSpec.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace AppCore {
namespace {

using Support::Json::json;
using Kind = SkinDecodingError::Kind;
using Path = std::vector<std::string>;

json validManifest()
{
    return json::parse(R"({
        "id": "skin_test",
        "name": "Test",
        "family": "mission",
        "story": "A skin for tests.",
        "criterion": { "mission": { "id": "m_test" } },
        "material": {
            "bodyStops": [ { "hex": "#FFFFFF", "location": 0 }, { "hex": "#000000", "location": 1 } ],
            "bodyAxis": "vertical",
            "outlineHex": "#112233",
            "outlineOpacity": 0.5,
            "inkHex": "#445566",
            "shimmer": false
        }
    })");
}

struct RejectedCase {
    const char* name;
    std::function<void(json&)> change;
    Kind kind;
    Path codingPath;
    std::string message; // checked only for broken rules, whose messages are fixed
};

std::vector<RejectedCase> rejectedCases()
{
    auto colour = [](const char* key, const char* text) { return [=](json& m) { m["material"][key] = text; }; };
    auto colourMessage = [](const std::string& text) { return "'" + text + "' is not a #RRGGBB / #RGB hex color"; };
    auto idMessage = [](const std::string& id) { return "skin ids are canonical snake_case, got '" + id + "'"; };
    const Path outline { "material", "outlineHex" };
    return {
        { "emptyId", [](json& m) { m["id"] = ""; }, Kind::dataCorrupted, { "id" }, idMessage("") },
        { "upperCaseId", [](json& m) { m["id"] = "Skin_a"; }, Kind::dataCorrupted, { "id" }, idMessage("Skin_a") },
        { "hyphenId", [](json& m) { m["id"] = "skin-a"; }, Kind::dataCorrupted, { "id" }, idMessage("skin-a") },
        { "spaceId", [](json& m) { m["id"] = "skin a"; }, Kind::dataCorrupted, { "id" }, idMessage("skin a") },
        { "dotId", [](json& m) { m["id"] = "skin.a"; }, Kind::dataCorrupted, { "id" }, idMessage("skin.a") },
        { "accentedId", [](json& m) { m["id"] = "skin_\u00e9"; }, Kind::dataCorrupted, { "id" },
            idMessage("skin_\u00e9") },
        { "arabicDigitId", [](json& m) { m["id"] = "skin_\u0663"; }, Kind::dataCorrupted, { "id" },
            idMessage("skin_\u0663") },
        { "badIdBeforeMissingName",
            [](json& m) {
                m["id"] = "Bad";
                m.erase("name");
            },
            Kind::dataCorrupted, { "id" }, idMessage("Bad") },
        { "numericId", [](json& m) { m["id"] = 7; }, Kind::typeMismatch, { "id" }, "" },
        { "missingId", [](json& m) { m.erase("id"); }, Kind::keyNotFound, { "id" }, "" },
        { "missingName", [](json& m) { m.erase("name"); }, Kind::keyNotFound, { "name" }, "" },
        { "nullName", [](json& m) { m["name"] = nullptr; }, Kind::valueNotFound, { "name" }, "" },
        { "capitalisedFamily", [](json& m) { m["family"] = "Mission"; }, Kind::dataCorrupted, { "family" }, "" },
        { "unknownFamily", [](json& m) { m["family"] = "limited"; }, Kind::dataCorrupted, { "family" }, "" },
        { "missingStory", [](json& m) { m.erase("story"); }, Kind::keyNotFound, { "story" }, "" },
        { "criterionWithoutCaseKey",
            [](json& m) {
                m["criterion"] = json { { "legacy", json::object() } };
            },
            Kind::dataCorrupted, { "criterion" }, "UnlockCriterion expects exactly one case key, got []" },
        { "criterionWithTwoCaseKeys",
            [](json& m) {
                m["criterion"] = json { { "mission", json { { "id", "m" } } }, { "alwaysOwned", true } };
            },
            Kind::dataCorrupted, { "criterion" },
            "UnlockCriterion expects exactly one case key, got [\"mission\", \"alwaysOwned\"]" },
        { "criterionNotAnObject", [](json& m) { m["criterion"] = "alwaysOwned"; }, Kind::typeMismatch, { "criterion" },
            "" },
        { "missionValueNotAnObject",
            [](json& m) {
                m["criterion"] = json { { "mission", "m_test" } };
            },
            Kind::typeMismatch, { "criterion", "mission" }, "" },
        { "missionWithoutId",
            [](json& m) {
                m["criterion"] = json { { "mission", json::object() } };
            },
            Kind::keyNotFound, { "criterion", "mission", "id" }, "" },
        { "fractionalWindowDay",
            [](json& m) {
                m["criterion"] = json { { "seasonalWindow",
                    json { { "startMonth", 12 }, { "startDay", 1 }, { "endMonth", 1 }, { "endDay", 5.5 } } } };
            },
            Kind::typeMismatch, { "criterion", "seasonalWindow", "endDay" }, "" },
        { "windowMissingStartDay",
            [](json& m) {
                m["criterion"]
                    = json { { "seasonalWindow", json { { "startMonth", 12 }, { "endMonth", 1 }, { "endDay", 5 } } } };
            },
            Kind::keyNotFound, { "criterion", "seasonalWindow", "startDay" }, "" },
        { "serverOnlyWithoutKind",
            [](json& m) {
                m["criterion"] = json { { "serverOnly", json::object() } };
            },
            Kind::keyNotFound, { "criterion", "serverOnly", "kind" }, "" },
        { "criterionCheckedBeforeMaterial",
            [](json& m) {
                m["criterion"] = json::object();
                m["material"]["bodyAxis"] = "horizontal";
            },
            Kind::dataCorrupted, { "criterion" }, "UnlockCriterion expects exactly one case key, got []" },
        { "missingMaterial", [](json& m) { m.erase("material"); }, Kind::keyNotFound, { "material" }, "" },
        { "oneStop", [](json& m) { m["material"]["bodyStops"].erase(1); }, Kind::dataCorrupted,
            { "material", "bodyStops" }, "a body gradient needs >= 2 stops, got 1" },
        { "noStops", [](json& m) { m["material"]["bodyStops"] = json::array(); }, Kind::dataCorrupted,
            { "material", "bodyStops" }, "a body gradient needs >= 2 stops, got 0" },
        { "badStopBeforeCount",
            [](json& m) {
                m["material"]["bodyStops"] = json::array({ json { { "hex", "#12" }, { "location", 0 } } });
            },
            Kind::dataCorrupted, { "material", "bodyStops", "0", "hex" }, colourMessage("#12") },
        { "stopWithoutLocation", [](json& m) { m["material"]["bodyStops"][1].erase("location"); }, Kind::keyNotFound,
            { "material", "bodyStops", "1", "location" }, "" },
        { "stopsNotAnArray", [](json& m) { m["material"]["bodyStops"] = json::object(); }, Kind::typeMismatch,
            { "material", "bodyStops" }, "" },
        { "horizontalAxis", [](json& m) { m["material"]["bodyAxis"] = "horizontal"; }, Kind::dataCorrupted,
            { "material", "bodyAxis" }, "bodyAxis is 'vertical' | 'diagonal', got 'horizontal'" },
        { "capitalisedAxis", [](json& m) { m["material"]["bodyAxis"] = "Vertical"; }, Kind::dataCorrupted,
            { "material", "bodyAxis" }, "bodyAxis is 'vertical' | 'diagonal', got 'Vertical'" },
        { "axisCheckedBeforeOutline",
            [](json& m) {
                m["material"]["bodyAxis"] = "radial";
                m["material"]["outlineHex"] = "red";
            },
            Kind::dataCorrupted, { "material", "bodyAxis" }, "bodyAxis is 'vertical' | 'diagonal', got 'radial'" },
        { "colourWithoutNumberSign", colour("outlineHex", "ff8800"), Kind::dataCorrupted, outline,
            colourMessage("ff8800") },
        { "fourDigitColour", colour("outlineHex", "#ff88"), Kind::dataCorrupted, outline, colourMessage("#ff88") },
        { "eightDigitColour", colour("outlineHex", "#ff880000"), Kind::dataCorrupted, outline,
            colourMessage("#ff880000") },
        { "loneNumberSign", colour("outlineHex", "#"), Kind::dataCorrupted, outline, colourMessage("#") },
        { "nonHexDigit", colour("outlineHex", "#ggg"), Kind::dataCorrupted, outline, colourMessage("#ggg") },
        { "badInkColour", colour("inkHex", "#12345"), Kind::dataCorrupted, { "material", "inkHex" },
            colourMessage("#12345") },
        { "emptyGlowColour", colour("glowHex", ""), Kind::dataCorrupted, { "material", "glowHex" }, colourMessage("") },
        { "badInkEdgeColour", colour("inkEdgeHex", "#abcd"), Kind::dataCorrupted, { "material", "inkEdgeHex" },
            colourMessage("#abcd") },
        { "nullOutlineOpacity", [](json& m) { m["material"]["outlineOpacity"] = nullptr; }, Kind::valueNotFound,
            { "material", "outlineOpacity" }, "" },
        { "missingInk", [](json& m) { m["material"].erase("inkHex"); }, Kind::keyNotFound, { "material", "inkHex" },
            "" },
        { "textualGlowRadius", [](json& m) { m["material"]["glowRadius"] = "4"; }, Kind::typeMismatch,
            { "material", "glowRadius" }, "" },
        { "numericTextureAsset", [](json& m) { m["material"]["textureAsset"] = 3; }, Kind::typeMismatch,
            { "material", "textureAsset" }, "" },
        { "missingShimmer", [](json& m) { m["material"].erase("shimmer"); }, Kind::keyNotFound,
            { "material", "shimmer" }, "" },
        { "numericShimmer", [](json& m) { m["material"]["shimmer"] = 1; }, Kind::typeMismatch,
            { "material", "shimmer" }, "" },
        { "manifestNotAnObject", [](json& m) { m = json::array({ m }); }, Kind::typeMismatch, {}, "" },
    };
}

TEST(SkinSpec, RejectsEachBrokenRuleWithItsKindPathAndMessage)
{
    for (const auto& testCase : rejectedCases()) {
        SCOPED_TRACE(testCase.name);
        json manifest = validManifest();
        testCase.change(manifest);
        try {
            (void)manifest.get<SkinSpec>();
            ADD_FAILURE() << "decoded";
        } catch (const SkinDecodingError& error) {
            EXPECT_EQ(error.kind(), testCase.kind);
            EXPECT_EQ(error.codingPath(), testCase.codingPath);
            if (!testCase.message.empty())
                EXPECT_EQ(std::string(error.what()), testCase.message);
            else
                EXPECT_FALSE(std::string(error.what()).empty());
        }
    }
}

TEST(SkinSpec, DecodesAValidManifestIntoEveryField)
{
    json manifest = validManifest();
    manifest["material"]["inkEdgeHex"] = "#0a0B0c";
    manifest["material"]["inkEdgeOpacity"] = 0.25;
    manifest["material"]["glowHex"] = "#fff";
    manifest["material"]["glowOpacity"] = 0.75;
    manifest["material"]["glowRadius"] = 12;
    manifest["material"]["textureAsset"] = "marble";
    manifest["material"]["shimmer"] = true;

    SkinSpec expected { "skin_test", "Test", SkinFamily::mission, "A skin for tests.",
        UnlockCriterion::mission("m_test"),
        SkinMaterial { { { "#FFFFFF", 0 }, { "#000000", 1 } }, "vertical", "#112233", 0.5, "#445566", "#0A0B0C", 0.25,
            "#FFFFFF", 0.75, 12, "marble", true } };
    EXPECT_EQ(manifest.get<SkinSpec>(), expected);
}

TEST(SkinSpec, AcceptsTheShapesTheRulesAllow)
{
    struct AcceptedCase {
        const char* name;
        std::function<void(json&)> change;
        std::function<void(const SkinSpec&)> check;
    };
    const std::vector<AcceptedCase> cases {
        { "shortColourIsDoubled", [](json& m) { m["material"]["outlineHex"] = "#a1f"; },
            [](const SkinSpec& s) { EXPECT_EQ(s.material.outlineHex, "#AA11FF"); } },
        { "lowerCaseColourIsUpperCased", [](json& m) { m["material"]["bodyStops"][0]["hex"] = "#aabbcc"; },
            [](const SkinSpec& s) { EXPECT_EQ(s.material.bodyStops[0].hex, "#AABBCC"); } },
        { "oneLetterId", [](json& m) { m["id"] = "a"; }, [](const SkinSpec& s) { EXPECT_EQ(s.id, "a"); } },
        { "oneDigitId", [](json& m) { m["id"] = "7"; }, [](const SkinSpec& s) { EXPECT_EQ(s.id, "7"); } },
        { "underscoreId", [](json& m) { m["id"] = "__9_x__"; }, [](const SkinSpec& s) { EXPECT_EQ(s.id, "__9_x__"); } },
        { "extraKeyBesideTheCase",
            [](json& m) {
                m["criterion"] = json { { "note", 1 }, { "serverOnly", json { { "kind", "beta" } } } };
            },
            [](const SkinSpec& s) { EXPECT_EQ(s.criterion, UnlockCriterion::serverOnly("beta")); } },
        { "alwaysOwnedWithTrue",
            [](json& m) {
                m["criterion"] = json { { "alwaysOwned", true } };
            },
            [](const SkinSpec& s) { EXPECT_EQ(s.criterion, UnlockCriterion::alwaysOwned()); } },
        { "alwaysOwnedWithNull",
            [](json& m) {
                m["criterion"] = json { { "alwaysOwned", nullptr } };
            },
            [](const SkinSpec& s) { EXPECT_EQ(s.criterion, UnlockCriterion::alwaysOwned()); } },
        { "alwaysOwnedWithObject",
            [](json& m) {
                m["criterion"] = json { { "alwaysOwned", json::object() } };
            },
            [](const SkinSpec& s) { EXPECT_EQ(s.criterion, UnlockCriterion::alwaysOwned()); } },
        { "secretMidnightWithText",
            [](json& m) {
                m["criterion"] = json { { "secretMidnight", "yes" } };
            },
            [](const SkinSpec& s) { EXPECT_EQ(s.criterion, UnlockCriterion::secretMidnight()); } },
        { "windowAcrossTheNewYear",
            [](json& m) {
                m["criterion"] = json { { "seasonalWindow",
                    json { { "startMonth", 12 }, { "startDay", 20 }, { "endMonth", 1 }, { "endDay", 5 } } } };
            },
            [](const SkinSpec& s) { EXPECT_EQ(s.criterion, UnlockCriterion::seasonalWindow(12, 20, 1, 5)); } },
        { "nullGlowIsAbsent", [](json& m) { m["material"]["glowHex"] = nullptr; },
            [](const SkinSpec& s) { EXPECT_EQ(s.material.glowHex, std::nullopt); } },
        { "valuesOutOfRangeAreKept",
            [](json& m) {
                m["material"]["outlineOpacity"] = 1.5;
                m["material"]["glowOpacity"] = -1;
                m["material"]["bodyStops"][1]["location"] = 2;
            },
            [](const SkinSpec& s) {
                EXPECT_EQ(s.material.outlineOpacity, 1.5);
                EXPECT_EQ(s.material.glowOpacity, -1.0);
                EXPECT_EQ(s.material.bodyStops[1].location, 2.0);
            } },
        { "stopsAtOneLocation", [](json& m) { m["material"]["bodyStops"][1]["location"] = 0; },
            [](const SkinSpec& s) { EXPECT_EQ(s.material.bodyStops.size(), 2u); } },
        { "diagonalAxis", [](json& m) { m["material"]["bodyAxis"] = "diagonal"; },
            [](const SkinSpec& s) { EXPECT_EQ(s.material.bodyAxis, "diagonal"); } },
        { "unknownKeysAtEveryLevel",
            [](json& m) {
                m["version"] = 2;
                m["material"]["sparkle"] = true;
                m["material"]["bodyStops"][0]["alpha"] = 1;
                m["criterion"]["mission"]["title"] = "Test";
            },
            [](const SkinSpec& s) { EXPECT_EQ(s, validManifest().get<SkinSpec>()); } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        json manifest = validManifest();
        testCase.change(manifest);
        try {
            testCase.check(manifest.get<SkinSpec>());
        } catch (const SkinDecodingError& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

TEST(SkinSpec, CriteriaAreEqualOnlyInTheSameCaseWithEqualValues)
{
    EXPECT_EQ(UnlockCriterion::mission("m_a"), UnlockCriterion::mission("m_a"));
    EXPECT_NE(UnlockCriterion::mission("m_a"), UnlockCriterion::mission("m_b"));
    EXPECT_NE(UnlockCriterion::seasonalWindow(12, 20, 1, 5), UnlockCriterion::seasonalWindow(12, 20, 1, 6));
    EXPECT_EQ(UnlockCriterion::seasonalWindow(12, 20, 1, 5), UnlockCriterion::seasonalWindow(12, 20, 1, 5));
    EXPECT_NE(UnlockCriterion::serverOnly("a"), UnlockCriterion::serverOnly("b"));
    EXPECT_NE(UnlockCriterion::alwaysOwned(), UnlockCriterion::secretMidnight());
    EXPECT_EQ(UnlockCriterion::secretMidnight(), UnlockCriterion::secretMidnight());
    EXPECT_NE(UnlockCriterion::mission("kind"), UnlockCriterion::serverOnly("kind"));
}

TEST(SkinSpec, EncodesTheManifestShapeAndReadsBackEqual)
{
    const std::vector<UnlockCriterion> criteria { UnlockCriterion::mission("m_a"),
        UnlockCriterion::seasonalWindow(12, 20, 1, 5), UnlockCriterion::serverOnly("founder"),
        UnlockCriterion::alwaysOwned(), UnlockCriterion::secretMidnight() };
    json manifest = validManifest();
    manifest["material"]["outlineHex"] = "#abc";
    manifest["material"]["glowHex"] = "#123456";
    manifest["material"]["glowRadius"] = 3.5;
    SkinSpec spec = manifest.get<SkinSpec>();
    for (const auto& criterion : criteria) {
        spec.criterion = criterion;
        json encoded = spec;
        EXPECT_EQ(encoded.get<SkinSpec>(), spec);
    }

    spec.criterion = UnlockCriterion::alwaysOwned();
    json encoded = spec;
    EXPECT_EQ(encoded["criterion"], json::parse(R"({"alwaysOwned": {}})"));
    EXPECT_EQ(encoded["material"]["outlineHex"], "#AABBCC");
    EXPECT_FALSE(encoded["material"].contains("inkEdgeHex"));
    EXPECT_FALSE(encoded["material"].contains("textureAsset"));
    EXPECT_EQ(encoded["material"]["glowRadius"], 3.5);
    EXPECT_EQ(encoded["family"], "mission");
}

TEST(SkinSpec, FamilyRawValuesAreTheCaseNames)
{
    const std::vector<std::pair<SkinFamily, std::string>> families { { SkinFamily::collection, "collection" },
        { SkinFamily::founding, "founding" }, { SkinFamily::mission, "mission" }, { SkinFamily::referral, "referral" },
        { SkinFamily::event, "event" }, { SkinFamily::secret, "secret" }, { SkinFamily::seasonal, "seasonal" } };
    for (const auto& [family, raw] : families) {
        EXPECT_EQ(toString(family), raw);
        EXPECT_EQ(skinFamilyFromString(raw), family);
    }
    EXPECT_EQ(skinFamilyFromString("Secret"), std::nullopt);
    EXPECT_EQ(fromString<SkinFamily>(""), std::nullopt);
}

} // namespace
} // namespace AppCore
