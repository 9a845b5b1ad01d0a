// The saved takes that still wait for their text are found at the next start, also a take whose
// process ended between its audio file and its record.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "CaptureKit/WAV.h"
#include "CoordinatorFixture.h"
#include "DictationCoordinator/StrandedTakes.h"

using namespace CoordinatorTesting;
using DictationCoordinator::StrandedTakes;

TEST(StrandedTakes, AKeptFileWithoutARecordGetsOneAndEveryTakeWithoutTextIsFound)
{
    Harness h;
    auto& folder = *h.takeAudio;
    auto record = [&](const std::string& id, const std::string& transcript, bool withAudio, double at) {
        AppCore::Recording recording {
            .id = id,
            .transcript = transcript,
            .durationSeconds = 1,
            .createdAt = Support::Date::fromSecondsSince1970(at),
            .updatedAt = Support::Date::fromSecondsSince1970(at),
        };
        if (withAudio) {
            recording.audioRef = folder.keep(id, wavOf(1.0, 2000));
        }
        h.store->saveRecording(recording);
    };
    record("failed-upload", "", true, 100);
    record("finished", "words", false, 200);
    record("audio-gone", "", false, 300);
    h.store->saveRecording(AppCore::Recording {
        .id = "file-removed", .audioRef = folder.referenceFor("file-removed"), .createdAt = {}, .updatedAt = {} });
    // The process ended after this take's file was written and before its record was.
    folder.keep("orphan", wavOf(2.5, 2000));
    // And this one after its text was saved and before its file went.
    folder.keep("finished", wavOf(1.0, 2000));
    // Half a write that never finished is not a take.
    std::ofstream(folder.folder() / ".half.part") << "RIFF";

    EXPECT_EQ(StrandedTakes::adoptKeptFiles(*h.store, folder), 1);
    EXPECT_EQ(StrandedTakes::adoptKeptFiles(*h.store, folder), 0);

    const auto adopted = h.store->recording("orphan");
    ASSERT_TRUE(adopted);
    EXPECT_EQ(adopted->kind, AppCore::Recording::Kind::dictation);
    EXPECT_EQ(adopted->transcript, "");
    EXPECT_EQ(adopted->audioRef, folder.referenceFor("orphan"));
    EXPECT_NEAR(adopted->durationSeconds, 2.5, 1e-9);
    EXPECT_NEAR(adopted->createdAt.secondsSince1970(), Support::Date::now().secondsSince1970(), 60);
    EXPECT_EQ(StrandedTakes::waiting(*h.store, folder), (std::vector<std::string> { "orphan", "failed-upload" }));
    auto kept = folder.keptIDs();
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string> { "failed-upload", "orphan" }));
}
