#include <gtest/gtest.h>

#include "AppCore/Recording.h"
#include "CharacterKit/MissionEngine.h"
#include "CorvelleApp/SmokeHarness.h"
#include "Store/MemoryStore.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace MissionFeedTests {

using CorvelleApp::feedLatestDictationToMissions;

namespace {

AppCore::Recording recording(const std::string& id, AppCore::Recording::Kind kind, double secondsSince1970)
{
    const auto date = Support::Date::fromSecondsSince1970(secondsSince1970);
    return AppCore::Recording {
        .id = id,
        .kind = kind,
        .transcript = "words",
        .durationSeconds = 1,
        .createdAt = date,
        .appTarget = "org.gnome.TextEditor",
        .updatedAt = date,
    };
}

std::optional<AppCore::MissionRow> firstDictationRow(Store::MemoryStore& store)
{
    for (const auto& row : store.missions()) {
        if (row.mID == "m_first_dictation") {
            return row;
        }
    }
    return std::nullopt;
}

struct Rig {
    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    CharacterKit::MissionEngine missions { store, store, nullptr,
        [] { return Support::Date::fromSecondsSince1970(1'800'000'000); }, Support::Calendar::named("UTC") };
};

} // namespace

TEST(MissionFeed, FeedsTheNewestDictationOnlyOnce)
{
    Rig rig;
    rig.store->saveRecording(recording("older", AppCore::Recording::Kind::dictation, 1'700'000'000));
    rig.store->saveRecording(recording("newer", AppCore::Recording::Kind::dictation, 1'700'000'100));
    rig.store->saveRecording(recording("a-note", AppCore::Recording::Kind::note, 1'700'000'200));

    const auto fed = feedLatestDictationToMissions(*rig.store, std::nullopt, rig.missions, nullptr);
    EXPECT_EQ(fed, std::optional<std::string>("newer"));
    const auto row = firstDictationRow(*rig.store);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->progress, 1);
    EXPECT_TRUE(row->completedAt.has_value());

    EXPECT_EQ(feedLatestDictationToMissions(*rig.store, fed, rig.missions, nullptr), std::nullopt);
    EXPECT_EQ(firstDictationRow(*rig.store), row);
    // A previous id of another recording feeds the newest again.
    EXPECT_EQ(feedLatestDictationToMissions(*rig.store, std::string("older"), rig.missions, nullptr), fed);
}

TEST(MissionFeed, FeedsNothingWithoutADictation)
{
    Rig rig;
    rig.store->saveRecording(recording("a-note", AppCore::Recording::Kind::note, 1'700'000'000));
    EXPECT_EQ(feedLatestDictationToMissions(*rig.store, std::nullopt, rig.missions, nullptr), std::nullopt);
    EXPECT_EQ(firstDictationRow(*rig.store), std::nullopt);
}

} // namespace MissionFeedTests
