// No take's words are lost: a failed upload keeps the audio and can be transcribed again, a take
// overtaken by a newer one keeps its text, and the end of the process saves what is unfinished.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <sys/stat.h>

#include "CaptureKit/WAV.h"
#include "CoordinatorFixture.h"
#include "DictationCoordinator/UploadFailure.h"
#include "Support/Http.h"

using namespace CoordinatorTesting;
using AppCore::Activity;
using DictationCoordinator::UploadFailure;
using VoiceClient::VoiceTransportError;

namespace {

mode_t modeOf(const std::filesystem::path& path)
{
    struct stat info { };
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// A take whose upload fails with `error`, on a harness that delivers the transcript as it came.
std::shared_ptr<DictationCoordinator::DictationCoordinator> failedTake(Harness& h, VoiceTransportError error)
{
    h.mode.weight = AppCore::ModeWeight::raw;
    h.transport->transcripts = { std::nullopt };
    h.transport->uploadError = std::move(error);
    auto coordinator = h.make();
    EXPECT_TRUE(h.take(*coordinator));
    return coordinator;
}

} // namespace

TEST(UploadFailure, NamesTheCauseOfEveryFailedUpload)
{
    namespace Code = Support::HttpErrorCode;
    const struct {
        std::exception_ptr error;
        UploadFailure cause;
    } cases[] = {
        { std::make_exception_ptr(VoiceTransportError::network("Could not connect", Code::cannotConnectToHost)),
            UploadFailure::unreachable },
        { std::make_exception_ptr(VoiceTransportError::network("lost", Code::networkConnectionLost)),
            UploadFailure::connectionLost },
        { std::make_exception_ptr(VoiceTransportError::network("no host", Code::cannotFindHost)),
            UploadFailure::unreachable },
        { std::make_exception_ptr(VoiceTransportError::network("The request timed out.", Code::timedOut)),
            UploadFailure::timedOut },
        { std::make_exception_ptr(*VoiceTransportError::forStatus(500)), UploadFailure::serviceFailed },
        { std::make_exception_ptr(*VoiceTransportError::forStatus(503)), UploadFailure::serviceFailed },
        { std::make_exception_ptr(*VoiceTransportError::forStatus(401)), UploadFailure::keyRefused },
        { std::make_exception_ptr(*VoiceTransportError::forStatus(403)), UploadFailure::keyRefused },
        { std::make_exception_ptr(*VoiceTransportError::forStatus(429)), UploadFailure::serviceBusy },
        { std::make_exception_ptr(VoiceTransportError::decoding("not a transcript")), UploadFailure::serviceFailed },
        { std::make_exception_ptr(Support::HttpError(Code::timedOut)), UploadFailure::timedOut },
        { std::make_exception_ptr(std::runtime_error("odd")), UploadFailure::serviceFailed },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DictationCoordinator::uploadFailureOf(c.error), c.cause) << toString(c.cause);
    }
}

TEST(DictationCoordinatorKeeping, AFailedUploadSavesTheTakeWithItsAudioInAPrivateFileAndNeverSaysNoWordsWereHeard)
{
    Harness h;
    auto coordinator = failedTake(h, *VoiceTransportError::forStatus(401));

    const auto saved = h.saved();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].kind, AppCore::Recording::Kind::dictation);
    EXPECT_EQ(saved[0].transcript, "");
    EXPECT_EQ(saved[0].appTarget, "com.example.editor");
    ASSERT_TRUE(saved[0].audioRef);
    const std::filesystem::path file = *saved[0].audioRef;
    EXPECT_EQ(file, h.scratch / "audio" / (saved[0].id + ".wav"));
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(h.takeAudio->read(file.string()), h.capture->audio);

    EXPECT_EQ(h.eventsStartingWith("failed:"), std::vector<std::string> { "failed:keyRefused:" + saved[0].id });
    EXPECT_FALSE(h.hasEvent("empty"));
    EXPECT_TRUE(h.inserter->texts.empty());
    const auto activities = h.activities();
    EXPECT_NE(std::find(activities.begin(), activities.end(), Activity::needsYou), activities.end());
}

TEST(DictationCoordinatorKeeping, AnotherTranscriptionOfAFailedTakeOffersItsTextFillsTheRecordAndDropsTheAudio)
{
    Harness h;
    auto coordinator = failedTake(h, VoiceTransportError::network("The request timed out.", -1001));
    const auto id = h.saved().at(0).id;
    const auto audioRef = *h.saved().at(0).audioRef;
    // The user is elsewhere by now: the text must not be typed into whatever is in front.
    h.transport->transcripts = { std::optional<std::string>("the words came back") };
    std::optional<bool> result;

    coordinator->retranscribe(id, [&](bool transcribed) { result = transcribed; });
    h.settle();

    EXPECT_EQ(result, true);
    EXPECT_EQ(h.eventsStartingWith("kept:"), std::vector<std::string> { "kept:retranscribed:the words came back" });
    EXPECT_TRUE(h.inserter->texts.empty());
    const auto saved = h.saved();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].id, id);
    EXPECT_EQ(saved[0].transcript, "the words came back");
    EXPECT_EQ(saved[0].audioRef, std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(audioRef));
    // The upload was the kept audio.
    EXPECT_EQ(h.transport->uploadRates.back(), 16000u);
}

TEST(DictationCoordinatorKeeping, AnotherTranscriptionIsCleanedUpAsATakeWouldBe)
{
    Harness h;
    h.gate = false;
    h.transport->transcripts = { std::nullopt,
        std::optional<std::string>("um so we need to ship the build today and "
                                   "uh then tell the whole team about it") };
    h.transport->enhanced = "So we need to ship the build today, and then tell the whole team about it.";
    auto coordinator = h.make();
    h.take(*coordinator);
    const auto id = h.saved().at(0).id;

    coordinator->retranscribe(id);
    h.settle();

    const auto saved = h.saved();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].transcript, *h.transport->enhanced);
    EXPECT_EQ(saved[0].rawTranscript, "um so we need to ship the build today and uh then tell the whole team about it");
    EXPECT_EQ(saved[0].modeUsed, h.mode.name);
    EXPECT_TRUE(h.hasEvent("kept:retranscribed:" + *h.transport->enhanced));
}

TEST(DictationCoordinatorKeeping, AnotherFailedTranscriptionKeepsTheAudioAndSaysWhy)
{
    Harness h;
    auto coordinator = failedTake(h, *VoiceTransportError::forStatus(500));
    const auto before = h.saved().at(0);
    h.transport->transcripts = { std::nullopt };
    h.transport->uploadError = VoiceTransportError::network("Could not connect to the server.", -1004);
    std::optional<bool> result;

    coordinator->retranscribe(before.id, [&](bool transcribed) { result = transcribed; });
    h.settle();

    EXPECT_EQ(result, false);
    EXPECT_EQ(h.eventsStartingWith("failed:"),
        (std::vector<std::string> { "failed:serviceFailed:" + before.id, "failed:unreachable:" + before.id }));
    EXPECT_EQ(h.saved().at(0), before);
    EXPECT_TRUE(std::filesystem::exists(*before.audioRef));
    EXPECT_TRUE(h.eventsStartingWith("kept:").empty());
}

TEST(DictationCoordinatorKeeping, OnlyASavedTakeWithKeptAudioCanBeTranscribedAgain)
{
    Harness h;
    h.mode.weight = AppCore::ModeWeight::raw;
    auto coordinator = h.make();
    h.take(*coordinator); // delivered: a record without audio
    const auto delivered = h.saved().at(0).id;
    for (const std::string id : { delivered, std::string("no-such-take") }) {
        std::optional<bool> result;
        coordinator->retranscribe(id, [&](bool transcribed) { result = transcribed; });
        h.settle();
        EXPECT_EQ(result, false) << id;
    }
    EXPECT_EQ(h.transport->uploadRates.size(), 1u);
}

TEST(DictationCoordinatorKeeping, ATakeOvertakenBeforeItsInsertIsSavedAndOfferedNotTyped)
{
    Harness h;
    h.gate = false;
    h.transport->transcripts = { std::optional<std::string>("um so we need to ship the build today and uh then tell "
                                                            "the whole team about it") };
    h.transport->enhanced = "So we need to ship the build today, and then tell the whole team about it.";
    auto coordinator = h.make();
    h.transport->duringEnhance = [&] { coordinator->press(); };
    h.take(*coordinator);

    EXPECT_TRUE(h.inserter->texts.empty());
    EXPECT_EQ(h.eventsStartingWith("kept:"), std::vector<std::string> { "kept:superseded:" + *h.transport->enhanced });
    ASSERT_EQ(h.saved().size(), 1u);
    EXPECT_EQ(h.saved()[0].transcript, *h.transport->enhanced);
    EXPECT_EQ(coordinator->activity(), Activity::listening);
}

TEST(DictationCoordinatorKeeping, TextNoFieldTookIsSavedAndOfferedEvenWhenANewerTakeBeganMeanwhile)
{
    for (const auto outcome :
        { DictationCore::InsertionOutcome::pasteFailed(), DictationCore::InsertionOutcome::routedToNotepad() }) {
        SCOPED_TRACE(DictationCore::toString(outcome.kind));
        Harness h;
        h.mode.weight = AppCore::ModeWeight::raw;
        h.transport->transcripts = { std::optional<std::string>("keep these words") };
        h.inserter->outcome = outcome;
        auto coordinator = h.make();
        h.inserter->duringInsert = [&] { coordinator->press(); };
        h.take(*coordinator);

        const std::string offered = outcome.kind == DictationCore::InsertionOutcome::Kind::pasteFailed
            ? "recovery:keep these words"
            : "notepad:keep these words";
        EXPECT_TRUE(h.hasEvent(offered));
        ASSERT_EQ(h.saved().size(), 1u);
        EXPECT_EQ(h.saved()[0].transcript, "keep these words");
        // The newer take keeps the companion.
        EXPECT_EQ(coordinator->activity(), Activity::listening);
    }
}

TEST(DictationCoordinatorKeeping, TheEndOfTheProcessSavesTheHeldTakesAudio)
{
    Harness h;
    auto coordinator = h.make();
    coordinator->press();
    h.settle();

    coordinator->keepUnfinishedTakes();
    h.settle();

    EXPECT_FALSE(coordinator->hasLiveTake());
    const auto saved = h.saved();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].transcript, "");
    ASSERT_TRUE(saved[0].audioRef);
    EXPECT_EQ(h.takeAudio->read(*saved[0].audioRef), h.capture->audio);
    EXPECT_TRUE(h.transport->uploadRates.empty());
}

TEST(DictationCoordinatorKeeping, TheEndOfTheProcessSavesWhatATakeStillWaitingHasAndItsFinishUpdatesTheSameRecord)
{
    // Waiting for its upload: the audio is kept; when the upload then answers, the same record
    // gets the text.
    {
        Harness h;
        h.mode.weight = AppCore::ModeWeight::raw;
        h.transport->transcripts = { std::optional<std::string>("the words after all") };
        auto coordinator = h.make();
        coordinator->press();
        h.settle();
        coordinator->release();
        h.mainQueue->drain(); // the upload is spawned, not run

        coordinator->keepUnfinishedTakes();
        h.settle();

        const auto saved = h.saved();
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0].transcript, "the words after all");
        ASSERT_TRUE(saved[0].audioRef);
        EXPECT_TRUE(std::filesystem::exists(*saved[0].audioRef));
    }
    // Waiting for its enhancement: the transcript is saved.
    {
        Harness h;
        h.gate = false;
        h.transport->transcripts = { std::optional<std::string>(
            "um so we need to ship the build today and uh then tell the whole team about it") };
        h.transport->enhanced = "So we need to ship the build today, and then tell the whole team about it.";
        auto coordinator = h.make();
        std::optional<std::vector<AppCore::Recording>> savedAtQuit;
        h.transport->duringEnhance = [&] {
            coordinator->keepUnfinishedTakes();
            // Saves run on the executor; run them all now, while the enhancement still waits.
            while (h.executor->runNext()) { }
            savedAtQuit = h.saved();
        };
        h.take(*coordinator);
        ASSERT_TRUE(savedAtQuit);
        ASSERT_EQ(savedAtQuit->size(), 1u);
        EXPECT_EQ(savedAtQuit->at(0).transcript,
            "um so we need to ship the build today and uh then tell the whole team about it");
        ASSERT_EQ(h.saved().size(), 1u);
        EXPECT_EQ(h.saved()[0].id, savedAtQuit->at(0).id);
        EXPECT_EQ(h.saved()[0].transcript, *h.transport->enhanced);
    }
}

TEST(TakeAudioFolder, ReadsAndRemovesOnlyFilesOfItsOwn)
{
    Harness h;
    const CaptureKit::Bytes wav = wavOf(0.1, 100);
    const auto ref = h.takeAudio->keep("ABC", wav);
    EXPECT_EQ(h.takeAudio->read(ref), wav);
    EXPECT_EQ(h.takeAudio->read("file://" + ref), wav);
    const auto outside = h.scratch / "elsewhere.wav";
    std::ofstream(outside) << "not ours";
    for (const std::string& other : { outside.string(), (h.scratch / "audio" / ".." / "elsewhere.wav").string(),
             std::string("ABC.wav"), std::string() }) {
        EXPECT_EQ(h.takeAudio->read(other), std::nullopt) << other;
        h.takeAudio->discard(other);
    }
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_THROW(h.takeAudio->keep("../escape", wav), std::invalid_argument);
    h.takeAudio->discard(ref);
    EXPECT_FALSE(std::filesystem::exists(ref));
}
