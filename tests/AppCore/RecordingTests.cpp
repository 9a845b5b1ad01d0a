#include "AppCore/Recording.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using AppCore::Mood;
using AppCore::Note;
using AppCore::Recording;
using Support::Date;
using Support::Json::json;

namespace {

Recording bareRecording()
{
    return Recording {
        .id = "rec-1",
        .kind = Recording::Kind::dictation,
        .transcript = "hello",
        .durationSeconds = 1.5,
        .createdAt = Date::fromSecondsSince1970(1'700'000'000.25),
        .updatedAt = Date::fromSecondsSince1970(1'700'000'100.5),
    };
}

Recording fullRecording()
{
    return Recording {
        .id = "rec-2",
        .kind = Recording::Kind::call,
        .audioRef = "/calls/rec-2",
        .transcript = "transcript",
        .rawTranscript = "raw",
        .durationSeconds = 61.0,
        .createdAt = Date::fromMicrosecondsSince1970(1'700'000'000'123'456),
        .appTarget = "us.zoom.xos",
        .modeUsed = "builtin.meeting",
        .title = "Weekly",
        .summary = "Summary",
        .notes = "My notes",
        .mood = Mood::up,
        .updatedAt = Date::fromMicrosecondsSince1970(1'700'000'500'000'001),
        .folderID = "folder-1",
        .lensID = "lens_sales",
        .highlights = std::vector<std::int64_t> { 0, 1500, 61000 },
        .liveNotes = "live notes",
    };
}

std::vector<std::string> keysOf(const json& object)
{
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

} // namespace

TEST(Recording, WithEveryOptionalAbsentWritesExactlyTheSixRequiredKeys)
{
    json encoded = bareRecording();
    EXPECT_EQ(keysOf(encoded),
        (std::vector<std::string> { "id", "kind", "transcript", "durationSeconds", "createdAt", "updatedAt" }));
    EXPECT_EQ(encoded["kind"], "dictation");
    EXPECT_TRUE(encoded["durationSeconds"].is_number());
}

TEST(Recording, WritesEveryKeyInDeclaredOrderAndReadsBackAnEqualValue)
{
    auto recording = fullRecording();
    json encoded = recording;
    EXPECT_EQ(keysOf(encoded),
        (std::vector<std::string> { "id", "kind", "audioRef", "transcript", "rawTranscript", "durationSeconds",
            "createdAt", "appTarget", "modeUsed", "title", "summary", "notes", "mood", "updatedAt", "folderID",
            "lensID", "highlights", "liveNotes" }));
    EXPECT_EQ(encoded["mood"], "up");
    EXPECT_EQ(encoded["highlights"], json::parse("[0,1500,61000]"));

    auto decoded = Support::Json::decode<Recording>(json::parse(encoded.dump()));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, recording);

    auto bare = Support::Json::decode<Recording>(json(bareRecording()));
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(*bare, bareRecording());
}

TEST(Recording, DecodingFailsOnAMissingRequiredKeyAWrongTypeOrAnUnknownRawValue)
{
    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
    };
    const std::vector<Case> cases {
        { "missing id", [](json& j) { j.erase("id"); } },
        { "missing updatedAt", [](json& j) { j.erase("updatedAt"); } },
        { "missing transcript", [](json& j) { j.erase("transcript"); } },
        { "kind in capitals", [](json& j) { j["kind"] = "Call"; } },
        { "unknown mood", [](json& j) { j["mood"] = "sad"; } },
        { "duration as text", [](json& j) { j["durationSeconds"] = "61"; } },
        { "highlight not an integer", [](json& j) { j["highlights"] = json::parse("[1.5]"); } },
        { "title as number", [](json& j) { j["title"] = 3; } },
        { "createdAt as text", [](json& j) { j["createdAt"] = "2026-01-01T00:00:00Z"; } },
    };
    for (const auto& testCase : cases) {
        json encoded = fullRecording();
        testCase.spoil(encoded);
        EXPECT_FALSE(Support::Json::decode<Recording>(encoded).has_value()) << testCase.what;
    }
}

TEST(Recording, AbsentAndEmptyAreDifferentValues)
{
    auto absent = bareRecording();
    auto emptyHighlights = absent;
    emptyHighlights.highlights = std::vector<std::int64_t> {};
    auto emptyTitle = absent;
    emptyTitle.title = "";
    EXPECT_NE(absent, emptyHighlights);
    EXPECT_NE(absent, emptyTitle);

    json encoded = emptyHighlights;
    ASSERT_TRUE(encoded.contains("highlights"));
    EXPECT_EQ(encoded["highlights"], json::array());
    auto decoded = Support::Json::decode<Recording>(encoded);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->highlights, std::vector<std::int64_t> {});
}

TEST(Recording, ComparesTextsByCanonicalEquivalenceAndEverythingElseExactly)
{
    auto composed = bareRecording();
    composed.transcript = "caf\u00e9";
    auto decomposed = composed;
    decomposed.transcript = "cafe\u0301";
    EXPECT_EQ(composed, decomposed);

    auto laterUpdate = composed;
    laterUpdate.updatedAt = composed.updatedAt.addingSeconds(0.000001);
    EXPECT_NE(composed, laterUpdate);

    auto otherHighlights = fullRecording();
    otherHighlights.highlights = std::vector<std::int64_t> { 61000, 1500, 0 };
    EXPECT_NE(otherHighlights, fullRecording());
}

TEST(Recording, KindRawValuesAreCaseSensitive)
{
    for (auto kind : { Recording::Kind::dictation, Recording::Kind::call, Recording::Kind::note })
        EXPECT_EQ(AppCore::recordingKindFromString(AppCore::toString(kind)), kind);
    EXPECT_EQ(AppCore::toString(Recording::Kind::call), "call");
    EXPECT_FALSE(AppCore::recordingKindFromString("Call").has_value());
    EXPECT_FALSE(AppCore::recordingKindFromString("").has_value());
    EXPECT_EQ(AppCore::fromString<Recording::Kind>("note"), Recording::Kind::note);
}

TEST(Note, RoundTripsThroughJsonWithItsFiveKeys)
{
    Note note("n-1", "buy milk", Note::Source::call, Date::fromMicrosecondsSince1970(1'600'000'000'000'007),
        Date::fromMicrosecondsSince1970(1'600'000'001'000'000));
    json encoded = note;
    EXPECT_EQ(keysOf(encoded), (std::vector<std::string> { "id", "body", "source", "createdAt", "updatedAt" }));
    EXPECT_EQ(encoded["source"], "call");
    auto decoded = Support::Json::decode<Note>(json::parse(encoded.dump()));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, note);

    encoded["source"] = "Braindump";
    EXPECT_FALSE(Support::Json::decode<Note>(encoded).has_value());
    encoded["source"] = "braindump";
    encoded.erase("body");
    EXPECT_FALSE(Support::Json::decode<Note>(encoded).has_value());

    EXPECT_EQ(AppCore::noteSourceFromString("braindump"), Note::Source::braindump);
    EXPECT_FALSE(AppCore::noteSourceFromString("note").has_value());
}
