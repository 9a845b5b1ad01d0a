// No take's words are lost: a failed upload keeps the audio and can be transcribed again, a take
// overtaken by a newer one keeps its text, and the end of the process saves what is unfinished.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <stdexcept>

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

TEST(DictationCoordinatorKeeping, ATakeStillOnItsWayToItsTextIsNotTranscribedAgain)
{
    Harness h;
    h.mode.weight = AppCore::ModeWeight::raw;
    h.transport->transcripts = { std::optional<std::string>("its own words") };
    auto coordinator = h.make();
    coordinator->press();
    h.settle();
    h.clock->advance(std::chrono::seconds(1));
    coordinator->release();
    ASSERT_TRUE(h.executor->runNext()); // the record without text; the upload still waits
    const auto id = h.saved().at(0).id;
    EXPECT_TRUE(coordinator->isFinishing(id));
    std::optional<bool> result;

    coordinator->retranscribe(id, [&](bool transcribed) { result = transcribed; });
    EXPECT_EQ(result, false);
    h.settle();

    EXPECT_FALSE(coordinator->isFinishing(id));
    EXPECT_EQ(h.transport->uploadRates.size(), 1u);
    EXPECT_EQ(h.saved().at(0).transcript, "its own words");
    EXPECT_TRUE(h.eventsStartingWith("kept:").empty());
}

TEST(DictationCoordinatorKeeping, ATakeWhoseUploadFailedCanBeTranscribedAgainWhileTheGhostStillShowsTheFailure)
{
    Harness h;
    h.mode.weight = AppCore::ModeWeight::raw;
    h.transport->transcripts = { std::nullopt, std::optional<std::string>("the words at last") };
    auto coordinator = h.make();
    coordinator->press();
    h.settle();
    h.clock->advance(std::chrono::seconds(1));
    bool ended = false;
    coordinator->release([&] { ended = true; });
    // Up to the failure; the needs-you pause is still to come.
    while (h.eventsStartingWith("failed:").empty() && (h.executor->runNext() || h.mainQueue->drain() > 0)) { }
    ASSERT_FALSE(ended);
    const auto id = h.saved().at(0).id;
    EXPECT_FALSE(coordinator->isFinishing(id));
    std::optional<bool> result;

    coordinator->retranscribe(id, [&](bool transcribed) { result = transcribed; });
    h.settle();

    EXPECT_EQ(result, true);
    EXPECT_TRUE(ended);
    EXPECT_EQ(h.saved().at(0).transcript, "the words at last");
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

        // The record holds the text now, and the audio kept for it is gone.
        const auto saved = h.saved();
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0].transcript, "the words after all");
        EXPECT_EQ(saved[0].audioRef, std::nullopt);
        EXPECT_TRUE(h.takeAudio->keptIDs().empty());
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
    // Delivered and saved with its clean text, in the moment before the companion settles: the
    // end of the process leaves the record as it is, not with the transcript under it.
    {
        Harness h;
        h.gate = false;
        h.transport->transcripts = { std::optional<std::string>(
            "um so we need to ship the build today and uh then tell the whole team about it") };
        h.transport->enhanced = "So we need to ship the build today, and then tell the whole team about it.";
        auto coordinator = h.make();
        coordinator->press();
        h.settle();
        h.clock->advance(std::chrono::seconds(2));
        bool done = false;
        coordinator->release([&] { done = true; });
        const auto savedClean = [&] {
            const auto saved = h.saved();
            return saved.size() == 1 && saved[0].transcript == *h.transport->enhanced;
        };
        for (int step = 0; step < 1000 && !savedClean(); ++step) {
            h.mainQueue->drain();
            h.executor->runNext();
        }
        ASSERT_TRUE(savedClean());
        ASSERT_FALSE(done) << "the take settled before the end of the process came";

        coordinator->keepUnfinishedTakes();
        h.settle();
        ASSERT_EQ(h.saved().size(), 1u);
        EXPECT_EQ(h.saved()[0].transcript, *h.transport->enhanced);
        EXPECT_EQ(h.saved()[0].audioRef, std::nullopt);
    }
}

// Forwards to a memory store, refusing saves while `refuses` is set (a full disk).
class RefusingRecordings final : public Store::RecordingStore {
public:
    explicit RefusingRecordings(std::shared_ptr<Store::MemoryStore> store)
        : store_(std::move(store))
    {
    }
    void saveRecording(const AppCore::Recording& recording) override
    {
        if (refuses) {
            ++refused;
            throw std::runtime_error("database or disk is full");
        }
        store_->saveRecording(recording);
    }
    std::vector<AppCore::Recording> allRecordings() override { return store_->allRecordings(); }
    std::optional<AppCore::Recording> recording(const std::string& id) override { return store_->recording(id); }
    std::optional<AppCore::Recording> latestRecording(AppCore::Recording::Kind kind) override
    {
        return store_->latestRecording(kind);
    }
    std::vector<AppCore::Recording> searchRecordings(const std::string& query) override
    {
        return store_->searchRecordings(query);
    }
    std::vector<AppCore::Recording> recordingPage(const Store::RecordingPageRequest& request) override
    {
        return store_->recordingPage(request);
    }
    void deleteRecording(const std::string& id) override { store_->deleteRecording(id); }
    std::vector<Store::NoteFolder> noteFolders() override { return store_->noteFolders(); }
    Store::NoteFolder createNoteFolder(const std::string& id, const std::string& name, Support::Date at) override
    {
        return store_->createNoteFolder(id, name, at);
    }
    void renameNoteFolder(const std::string& id, const std::string& name) override
    {
        store_->renameNoteFolder(id, name);
    }
    void deleteNoteFolder(const std::string& id) override { store_->deleteNoteFolder(id); }
    void moveRecording(const std::string& id, const std::optional<std::string>& folder) override
    {
        store_->moveRecording(id, folder);
    }

    std::atomic<bool> refuses = false;
    std::atomic<int> refused = 0;

private:
    std::shared_ptr<Store::MemoryStore> store_;
};

TEST(DictationCoordinatorKeeping, ATakeIsOnDiskFromItsReleaseWithARecordWithoutTextThatItsFinishFillsIn)
{
    Harness h;
    h.mode.weight = AppCore::ModeWeight::raw;
    h.transport->transcripts = { std::optional<std::string>("the words of the take") };
    auto coordinator = h.make();
    coordinator->press();
    h.settle();
    h.clock->advance(std::chrono::seconds(1));
    coordinator->release();

    // Before anything else has run: the audio is in the take folder already.
    ASSERT_EQ(h.takeAudio->keptIDs().size(), 1u);
    const auto id = h.takeAudio->keptIDs()[0];
    EXPECT_EQ(h.takeAudio->read(h.takeAudio->referenceFor(id)), h.capture->audio);
    EXPECT_EQ(modeOf(h.takeAudio->referenceFor(id)), 0600u);
    // The first work on the executor is the record that names it, still without text.
    ASSERT_TRUE(h.executor->runNext());
    auto saved = h.saved();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].id, id);
    EXPECT_EQ(saved[0].transcript, "");
    EXPECT_EQ(saved[0].audioRef, h.takeAudio->referenceFor(id));
    EXPECT_EQ(saved[0].modeUsed, h.mode.name);
    EXPECT_EQ(saved[0].appTarget, "com.example.editor");
    EXPECT_DOUBLE_EQ(saved[0].durationSeconds, 1.0 * 32044 / 32000);

    h.settle();
    saved = h.saved();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].id, id);
    EXPECT_EQ(saved[0].transcript, "the words of the take");
    EXPECT_EQ(saved[0].audioRef, std::nullopt);
    EXPECT_TRUE(h.takeAudio->keptIDs().empty());
}

TEST(DictationCoordinatorKeeping, ATakeWhoseFieldIsNotKnownYetAtItsReleaseIsKeptOnceItIsKnown)
{
    for (const bool isPrivate : { false, true }) {
        SCOPED_TRACE(isPrivate ? "private" : "ordinary");
        Harness h;
        h.mode.weight = AppCore::ModeWeight::raw;
        h.transport->transcripts = { std::nullopt };
        auto deps = h.dependencies();
        // The probe is still out at release: it answers only when the test says.
        std::promise<bool> answer;
        auto future = answer.get_future().share();
        deps.targetPrivacy = [future] {
            return future.get() ? DictationCoordinator::FieldPrivacy::password : DictationCoordinator::FieldPrivacy::ordinary;
        };
        auto coordinator = h.make(std::move(deps));
        coordinator->press();
        h.mainQueue->drain();
        h.clock->advance(std::chrono::seconds(1));
        coordinator->release();
        EXPECT_TRUE(h.takeAudio->keptIDs().empty());
        answer.set_value(isPrivate);
        h.settle();

        EXPECT_EQ(h.takeAudio->keptIDs().size(), isPrivate ? 0u : 1u);
        EXPECT_EQ(h.saved().size(), isPrivate ? 0u : 1u);
        EXPECT_EQ(h.eventsStartingWith("failed:").size(), 1u);
    }
}

TEST(DictationCoordinatorKeeping, AnotherTranscriptionRunsInTheTakesOwnModeThroughTheTakesEnhancementRoute)
{
    Harness h;
    h.gate = false;
    const std::string raw = "um so we need to ship the build today and uh then tell the whole team about it";
    const std::string cleaned = "So we need to ship the build today, and then tell the whole team about it.";
    h.transport->transcripts = { std::nullopt, std::optional<std::string>(raw) };
    h.transport->enhanced = "The blocking route's answer, which the socket route comes before.";
    const auto takeMode = h.mode;
    auto deps = h.dependencies();
    std::vector<std::string> socketModes;
    deps.socketEnhance = [&](const std::string& text, const AppCore::Mode& mode, const AppCore::RoutingSignals&,
                             const DictationCoordinator::DictationCoordinator::PieceHandler& onPiece, std::stop_token) {
        socketModes.push_back(mode.name + ":" + text);
        onPiece("So we need to ship the build today, ");
        onPiece("and then tell the whole team about it.");
        return true;
    };
    deps.modeNamed = [&](const std::string& name) -> std::optional<AppCore::Mode> {
        return name == takeMode.name ? std::optional<AppCore::Mode>(takeMode) : std::nullopt;
    };
    auto coordinator = h.make(std::move(deps));
    h.progressive = false; // the take itself asks no model: only the retry does
    h.take(*coordinator);
    const auto id = h.saved().at(0).id;
    // Since the take, the application's mapping changed to a verbatim mode.
    h.mode = AppCore::BuiltinModes::cleanup();
    h.mode.name = "Verbatim";
    h.mode.weight = AppCore::ModeWeight::raw;

    coordinator->retranscribe(id);
    h.settle();

    EXPECT_EQ(socketModes, std::vector<std::string> { takeMode.name + ":" + raw });
    EXPECT_TRUE(h.transport->enhanceRequests.empty());
    const auto saved = h.saved();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].transcript, cleaned);
    EXPECT_EQ(saved[0].rawTranscript, raw);
    EXPECT_EQ(saved[0].modeUsed, takeMode.name);
    EXPECT_TRUE(h.hasEvent("kept:retranscribed:" + cleaned));
}

TEST(DictationCoordinatorKeeping, ASaveTheLibraryRefusesIsToldAtOnceAndTheWordsWaitInThePanel)
{
    Harness h;
    h.mode.weight = AppCore::ModeWeight::raw;
    h.transport->transcripts = { std::optional<std::string>("words the disk had no room for") };
    auto refusing = std::make_shared<RefusingRecordings>(h.store);
    refusing->refuses = true;
    auto deps = h.dependencies();
    deps.recordings = refusing;
    auto coordinator = h.make(std::move(deps));
    coordinator->press();
    h.settle();
    h.clock->advance(std::chrono::seconds(1));
    coordinator->release();
    h.settle();

    // One notice per refused save, after its first try; the text's save also offers the words.
    EXPECT_EQ(h.eventsStartingWith("saveFailed:"),
        (std::vector<std::string> { "saveFailed:", "saveFailed:words the disk had no room for" }));
    EXPECT_EQ(
        h.eventsStartingWith("kept:"), std::vector<std::string> { "kept:notSaved:words the disk had no room for" });
    // Each save was tried five times in all, with pauses between.
    EXPECT_EQ(refusing->refused.load(), 10);
    EXPECT_TRUE(h.saved().empty());
    // The audio stays while no record holds the text.
    EXPECT_EQ(h.takeAudio->keptIDs().size(), 1u);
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
