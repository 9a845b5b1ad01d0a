#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "AppCore/CallLens.h"
#include "AppCore/Recording.h"
#include "AppCore/RoutingSignals.h"
#include "CallCapture/CallRecorder.h"
#include "CallPipeline/CallTrackTranscribing.h"
#include "Store/RecordingStore.h"
#include "Support/Date.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"
#include "VoiceClient/VoiceTransport.h"

namespace CallPipeline {

// A track transcriber that sends both whole tracks to its service (and is billed for them)
// rather than only the voiced spans; the cost estimate picks its rates by it.
class WholeTrackTranscribing {
public:
    virtual ~WholeTrackTranscribing() = default;
};

// Turns a recorded call's folder ("mic.wav", "system.wav") into a finished call in the library:
// transcribed span by span (or from the live transcript), woven into You and Them turns,
// polished, recapped through the call's lens, titled and saved; the audio is then deleted and
// the quick notes expanded. A failed run keeps the audio and its reference for a retry.
//
// Each run is one task on the executor: it blocks on the transport and makes the store calls
// itself. Every save reads the row again and writes only the fields processing owns, so edits
// saved while a run is under way (notes, the lens, moments, live notes) survive it. `progress`
// values are posted to the main queue in order; each run ends with exactly one `done` or
// `failed`.
class CallProcessor : public std::enable_shared_from_this<CallProcessor> {
public:
    static constexpr double liveCoverageFloor = 0.5;
    static constexpr double liveWordsPerVoicedSecondFloor = 0.8;

    struct Progress {
        enum class Kind { transcribing, failed, summarizing, done };
        Kind kind = Kind::done;
        int done = 0;
        int total = 0;
        std::string message;

        static Progress transcribing(int done, int total) { return { Kind::transcribing, done, total, {} }; }
        static Progress failed(std::string message) { return { Kind::failed, 0, 0, std::move(message) }; }
        static Progress summarizing() { return { Kind::summarizing, 0, 0, {} }; }
        static Progress finished() { return { Kind::done, 0, 0, {} }; }
        bool operator==(const Progress&) const = default;
    };
    // Called on the UI thread (through the main queue).
    using ProgressHandler = std::function<void(const Progress&)>;
    // A run that transcribed the tracks hands their segments over (on the UI thread) just before
    // its `done`.
    using SpokenHandler = std::function<void(const SpokenTracks&)>;
    // The spoken-language code, or none for automatic detection; read once per run.
    using LanguageHint = std::function<std::optional<std::string>()>;
    // The lens with this id, or none.
    using LensProvider = std::function<std::optional<AppCore::CallLens>(const std::string& lensID)>;
    // One prompt to a language model and its reply, or none on failure; blocking.
    using NotesExpander = std::function<std::optional<std::string>(const std::string& prompt, std::stop_token stop)>;

    struct Services {
        std::shared_ptr<Store::RecordingStore> store;
        std::shared_ptr<VoiceClient::VoiceTransport> transport;
        // None: a CallTranscriber over `transport`.
        std::shared_ptr<CallTrackTranscribing> trackTranscriber;
        LanguageHint languageHint;
        LensProvider lensProvider;
        // None: quick notes are never expanded.
        NotesExpander notesExpander;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
        // The folder the recorder makes call folders in; only a bare-named folder directly
        // inside it is ever removed.
        std::filesystem::path callsFolder;
        // Where "corvelle-call-cost/ENABLED" is looked for; empty: the user's home folder.
        std::filesystem::path costReportHome;
    };

    static std::shared_ptr<CallProcessor> make(Services services);

    // Called on the UI thread; returns at once. The handle waits for or stops the run.
    Support::TaskHandle process(const std::string& callID, const CallCapture::CallTracks& tracks,
        const std::optional<std::string>& appTarget, const std::optional<std::string>& liveTranscript,
        ProgressHandler progress, SpokenHandler spoken = {});
    // Processes again from the audio still kept in the call's folder; a recording without
    // audio finishes with `done`.
    Support::TaskHandle retranscribe(const AppCore::Recording& recording, ProgressHandler progress);
    // A new recap from the stored transcript (raw first); title, transcript, notes and audio
    // stay.
    Support::TaskHandle reanalyze(const AppCore::Recording& recording, ProgressHandler progress);

    // A call whose audio is kept and that has no recap yet.
    static bool needsProcessing(const AppCore::Recording& recording);
    // Seconds of speech in both tracks.
    static double voicedSeconds(const CallCapture::CallTracks& tracks);
    // Whether the transcript built during the call may stand in for transcribing the tracks.
    static bool canUseLiveTranscript(
        double durationSeconds, double voicedSeconds, std::int64_t lastFinalMs, std::int64_t finalWordCount);
    // File readers: an unreadable or too short file counts as 0.
    static double wavVoicedSeconds(const std::filesystem::path& file);
    static double wavDurationSeconds(const std::filesystem::path& file);
    static int spanCount(const std::filesystem::path& file);

    const bool usesSonioxSTT;

private:
    struct Run;

    explicit CallProcessor(Services services);
    Support::TaskHandle spawnRun(std::function<void(Run&)> body, ProgressHandler progress, SpokenHandler spoken = {});
    void runPipeline(Run& run, const std::string& callID, const CallCapture::CallTracks& tracks, Support::Date start,
        const std::optional<std::string>& appTarget, const std::optional<std::string>& liveTranscript);
    void reanalyzeBody(Run& run, const AppCore::Recording& given);
    std::pair<std::vector<SpokenSegment>, std::vector<SpokenSegment>> transcribeTracks(
        Run& run, const CallCapture::CallTracks& tracks, const AppCore::RoutingSignals& signals);
    void expandNotes(const std::string& recordingID, std::stop_token stop);
    void saveOwnedFields(const AppCore::Recording& runCopy);
    void finishSilent(const std::filesystem::path& folder, AppCore::Recording& recording);
    void removeCallFolder(const std::filesystem::path& folder);
    AppCore::RoutingSignals callSignals(double durationSeconds) const;

    Services services_;
};

} // namespace CallPipeline
