#include "CallPipeline/CallProcessor.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "CallPipeline/CallCostEstimator.h"
#include "CallPipeline/CallNotesExpansion.h"
#include "CallPipeline/CallTranscriber.h"
#include "CallPipeline/FailureDescription.h"
#include "CallPipeline/TranscriptWeaver.h"
#include "CallPipeline/VoicedSpanFinder.h"
#include "CallPipeline/WAVTrack.h"
#include "Support/Log.h"
#include "Support/Text.h"
#include "VoiceClient/AnalysisBrief.h"

namespace CallPipeline {

using AppCore::Recording;
using Support::Text::trimmed;

// One run's hold on its caller: the progress handler and the stop token of its task.
struct CallProcessor::Run {
    std::shared_ptr<Support::MainQueue> mainQueue;
    ProgressHandler progress;
    std::stop_token stop;
    SpokenHandler spoken;

    void publish(Progress value) const
    {
        if (!progress)
            return;
        mainQueue->post([progress = progress, value = std::move(value)] { progress(value); });
    }

    void publishSpoken(SpokenTracks tracks) const
    {
        if (!spoken)
            return;
        mainQueue->post([spoken = spoken, tracks = std::move(tracks)] { spoken(tracks); });
    }
};

namespace {

// The voiced spans of a track file, read piece by piece (a whole track is never held); none
// when the file cannot be opened or read.
std::optional<std::vector<VoicedSpan>> findSpans(const std::filesystem::path& file)
{
    const auto track = WAVTrack::File::open(file);
    if (!track)
        return std::nullopt;
    try {
        return VoicedSpanFinder::spans(track->samples(), track->sampleRate());
    } catch (const std::exception& error) {
        Support::Log::error("Corvelle call track unreadable: {}", error.what());
        return std::nullopt;
    }
}

// Thrown inside a run to end it through the failure path with a fixed text.
class FixedFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace

std::shared_ptr<CallProcessor> CallProcessor::make(Services services)
{
    return std::shared_ptr<CallProcessor>(new CallProcessor(std::move(services)));
}

CallProcessor::CallProcessor(Services services)
    : usesSonioxSTT(dynamic_cast<WholeTrackTranscribing*>(services.trackTranscriber.get()) != nullptr)
    , services_(std::move(services))
{
    if (!services_.trackTranscriber)
        services_.trackTranscriber = std::make_shared<CallTranscriber>(services_.transport, services_.executor);
    if (services_.costReportHome.empty())
        services_.costReportHome = CallCostEstimator::homeFolder();
}

Support::TaskHandle CallProcessor::spawnRun(
    std::function<void(Run&)> body, ProgressHandler progress, SpokenHandler spoken)
{
    return services_.executor->spawn([self = shared_from_this(), body = std::move(body), progress = std::move(progress),
                                         spoken = std::move(spoken)](std::stop_token stop) {
        Run run { self->services_.mainQueue, progress, stop, spoken };
        body(run);
    });
}

Support::TaskHandle CallProcessor::process(const std::string& callID, const CallCapture::CallTracks& tracks,
    const std::optional<std::string>& appTarget, const std::optional<std::string>& liveTranscript,
    ProgressHandler progress, SpokenHandler spoken)
{
    const auto start = Support::Date::now();
    return spawnRun([this, callID, tracks, start, appTarget, liveTranscript](
                        Run& run) { runPipeline(run, callID, tracks, start, appTarget, liveTranscript); },
        std::move(progress), std::move(spoken));
}

Support::TaskHandle CallProcessor::retranscribe(const Recording& recording, ProgressHandler progress)
{
    return spawnRun(
        [this, recording](Run& run) {
            if (!recording.audioRef) {
                run.publish(Progress::finished());
                return;
            }
            const std::filesystem::path folder(*recording.audioRef);
            CallCapture::CallTracks tracks { folder / "mic.wav", folder / "system.wav", recording.durationSeconds };
            if (!(tracks.duration > 0))
                tracks.duration = std::max(wavDurationSeconds(tracks.micURL), wavDurationSeconds(tracks.systemURL));
            runPipeline(run, recording.id, tracks, recording.createdAt, std::nullopt, std::nullopt);
        },
        std::move(progress));
}

Support::TaskHandle CallProcessor::reanalyze(const Recording& recording, ProgressHandler progress)
{
    return spawnRun([this, recording](Run& run) { reanalyzeBody(run, recording); }, std::move(progress));
}

AppCore::RoutingSignals CallProcessor::callSignals(double durationSeconds) const
{
    return AppCore::RoutingSignals {
        .mode = "call",
        .handsfree = false,
        .snrEstimate = 1.0,
        .durationSeconds = durationSeconds,
        .appTarget = std::nullopt,
        .livePanel = false,
        .languageHint = services_.languageHint ? services_.languageHint() : std::nullopt,
        .modeWeight = AppCore::ModeWeight::heavy,
        .vocabulary = {},
    };
}

void CallProcessor::saveOwnedFields(const Recording& runCopy)
{
    auto current = services_.store->recording(runCopy.id);
    if (!current) {
        services_.store->saveRecording(runCopy);
        return;
    }
    current->audioRef = runCopy.audioRef;
    current->transcript = runCopy.transcript;
    current->rawTranscript = runCopy.rawTranscript;
    current->durationSeconds = runCopy.durationSeconds;
    current->title = runCopy.title;
    current->summary = runCopy.summary;
    current->updatedAt = runCopy.updatedAt;
    services_.store->saveRecording(*current);
}

void CallProcessor::removeCallFolder(const std::filesystem::path& folder)
{
    // A reference read back from the store names the folder: only a folder of the recorder's
    // own, directly inside the calls folder, is ever removed.
    const auto name = folder.filename().string();
    std::error_code error;
    const auto parent = std::filesystem::weakly_canonical(folder.parent_path(), error);
    const auto calls = std::filesystem::weakly_canonical(services_.callsFolder, error);
    if (services_.callsFolder.empty() || !CallCapture::isBareFileName(name) || error || parent != calls
        || std::filesystem::is_symlink(folder, error)) {
        Support::Log::info("Corvelle call folder left in place: not a call folder of the calls folder");
        return;
    }
    std::filesystem::remove_all(folder, error);
}

void CallProcessor::finishSilent(const std::filesystem::path& folder, Recording& recording)
{
    removeCallFolder(folder);
    recording.audioRef.reset();
    recording.updatedAt = Support::Date::now();
    try {
        saveOwnedFields(recording);
    } catch (...) {
        const auto failure = describe(std::current_exception());
        Support::Log::error("Corvelle silent call save failed: {} code={}", failure.domain, failure.code);
    }
}

std::pair<std::vector<SpokenSegment>, std::vector<SpokenSegment>> CallProcessor::transcribeTracks(
    Run& run, const CallCapture::CallTracks& tracks, const AppCore::RoutingSignals& signals)
{
    // Both tracks are searched at once, the system track on a thread of its own, and the spans
    // found go on to the transcriber, so that no track is searched twice.
    std::optional<std::vector<VoicedSpan>> systemSpans;
    const auto systemSearch
        = services_.executor->spawn([&](std::stop_token) { systemSpans = findSpans(tracks.systemURL); });
    const auto micSpans = findSpans(tracks.micURL);
    systemSearch.wait();
    const auto countOf = [](const std::optional<std::vector<VoicedSpan>>& spans) {
        return spans ? static_cast<int>(spans->size()) : 0;
    };
    const auto micCount = countOf(micSpans);
    const auto total = micCount + countOf(systemSpans);
    auto transcribeTrack
        = [&](const std::filesystem::path& track, const std::optional<std::vector<VoicedSpan>>& spans, int offset) {
              std::error_code error;
              if (!std::filesystem::exists(track, error))
                  return std::vector<SpokenSegment> {};
              const auto onProgress = [&](int done, int) { run.publish(Progress::transcribing(offset + done, total)); };
              // A track that could not be searched here is left to the transcriber, which says why.
              if (!spans)
                  return services_.trackTranscriber->transcribe(track, signals, onProgress, run.stop);
              return services_.trackTranscriber->transcribeWithSpans(track, *spans, signals, onProgress, run.stop);
          };
    auto mic = transcribeTrack(tracks.micURL, micSpans, 0);
    auto system = transcribeTrack(tracks.systemURL, systemSpans, micCount);
    return { std::move(mic), std::move(system) };
}

void CallProcessor::runPipeline(Run& run, const std::string& callID, const CallCapture::CallTracks& tracks,
    Support::Date start, const std::optional<std::string>& appTarget, const std::optional<std::string>& liveTranscript)
{
    const auto folder = tracks.micURL.parent_path();
    const auto signals = callSignals(tracks.duration);
    try {
        auto found = services_.store->recording(callID);
        Recording recording;
        if (found) {
            recording = std::move(*found);
            recording.audioRef = folder.string();
            recording.durationSeconds = tracks.duration;
        } else {
            recording = Recording {
                .id = callID,
                .kind = Recording::Kind::call,
                .audioRef = folder.string(),
                .transcript = "",
                .durationSeconds = tracks.duration,
                .createdAt = start,
                .appTarget = appTarget,
                .updatedAt = Support::Date::now(),
            };
        }
        const auto priorTranscript = trimmed(recording.transcript);
        recording.updatedAt = Support::Date::now();
        if (found)
            saveOwnedFields(recording);
        else
            services_.store->saveRecording(recording);

        std::string transcript;
        std::vector<SpokenSegment> mic, system;
        const auto live = liveTranscript ? trimmed(*liveTranscript) : std::string();
        const bool fromTracks = live.empty();
        if (!fromTracks) {
            transcript = live;
        } else {
            std::tie(mic, system) = transcribeTracks(run, tracks, signals);
            transcript = TranscriptWeaver::weave(mic, system);
        }

        if (trimmed(transcript).empty()) {
            if (priorTranscript.empty()) {
                if (!recording.title)
                    recording.title = "Silent call";
                finishSilent(folder, recording);
                run.publish(Progress::finished());
                return;
            }
            Support::Log::info("Corvelle call re-transcription returned no words \u2014 prior transcript kept");
            run.publish(Progress::failed("re-transcription returned no words"));
            return;
        }

        recording.transcript = transcript;
        recording.rawTranscript = transcript;
        recording.updatedAt = Support::Date::now();
        saveOwnedFields(recording);

        try {
            auto polished = trimmed(services_.transport->polish(transcript, run.stop));
            if (!polished.empty())
                recording.transcript = std::move(polished);
        } catch (...) {
            // The woven transcript stays.
        }
        run.publish(Progress::summarizing());

        // The lens and the moments as they are now: the user may have changed them during the call.
        const auto fresh = services_.store->recording(callID);
        const auto& steering = fresh ? *fresh : recording;
        std::optional<AppCore::CallLens> lens;
        if (steering.lensID && services_.lensProvider)
            lens = services_.lensProvider(*steering.lensID);
        const auto brief = VoiceClient::AnalysisBrief::build(lens, steering.highlights);
        const auto summary = services_.transport->summarize(transcript, signals, brief, run.stop);

        std::string title;
        try {
            title = services_.transport->title(summary, run.stop);
        } catch (...) {
            title = fallbackCallTitle(start);
        }

        recording.summary = summary;
        recording.title = title;
        recording.audioRef.reset();
        recording.updatedAt = Support::Date::now();
        saveOwnedFields(recording);

        removeCallFolder(folder);
        expandNotes(callID, run.stop);
        CallCostEstimator::logCost(
            { callID, usesSonioxSTT, tracks.duration, mic, system, transcript, summary, title, recording.transcript },
            services_.costReportHome);
        if (fromTracks)
            run.publishSpoken({ mic, system });
        run.publish(Progress::finished());
    } catch (...) {
        const auto failure = describe(std::current_exception());
        Support::Log::error("Corvelle call pipeline failed: {} code={}", failure.domain, failure.code);
        run.publish(Progress::failed(failure.description));
    }
}

void CallProcessor::expandNotes(const std::string& recordingID, std::stop_token stop)
{
    if (!services_.notesExpander)
        return;
    std::optional<Recording> recording;
    try {
        recording = services_.store->recording(recordingID);
    } catch (...) {
        // A call that cannot be read now keeps its notes as they were; nothing was written.
        return;
    }
    if (!recording)
        return;
    const auto raw = CallNotesExpansion::rawNotes(recording->notes.value_or(""));
    const auto transcript = trimmed(recording->transcript);
    if (trimmed(raw).empty() || transcript.empty())
        return;
    const auto reply = services_.notesExpander(CallNotesExpansion::prompt(raw, transcript), stop);
    if (!reply || trimmed(*reply).empty())
        return;
    try {
        // Read again: the user may have typed while the model answered; their lines win.
        auto current = services_.store->recording(recordingID).value_or(*recording);
        if (CallNotesExpansion::rawNotes(current.notes.value_or("")) != raw)
            return;
        current.notes = CallNotesExpansion::compose(raw, trimmed(*reply));
        current.updatedAt = Support::Date::now();
        services_.store->saveRecording(current);
    } catch (...) {
        const auto failure = describe(std::current_exception());
        Support::Log::error("Corvelle notes expansion save failed: {} code={}", failure.domain, failure.code);
    }
}

void CallProcessor::reanalyzeBody(Run& run, const Recording& given)
{
    try {
        std::optional<Recording> found;
        try {
            found = services_.store->recording(given.id);
        } catch (...) {
            // The row the caller gave stands in; a store that stays down fails the save below.
        }
        const auto current = found.value_or(given);
        auto text = trimmed(current.rawTranscript.value_or(""));
        if (text.empty())
            text = trimmed(current.transcript);
        if (text.empty()) {
            run.publish(Progress::failed("no transcript to reanalyze"));
            return;
        }
        run.publish(Progress::summarizing());
        const auto signals = callSignals(current.durationSeconds);
        std::optional<AppCore::CallLens> lens;
        if (current.lensID && services_.lensProvider)
            lens = services_.lensProvider(*current.lensID);
        const auto brief = VoiceClient::AnalysisBrief::build(lens, current.highlights);
        const auto summary = services_.transport->summarize(text, signals, brief, run.stop);
        std::optional<Recording> latest;
        try {
            latest = services_.store->recording(given.id);
        } catch (...) {
            // The row read before stands in; a store that stays down fails the save below.
        }
        auto saved = latest.value_or(current);
        saved.summary = summary;
        saved.updatedAt = Support::Date::now();
        services_.store->saveRecording(saved);
        run.publish(Progress::finished());
    } catch (...) {
        const auto failure = describe(std::current_exception());
        Support::Log::error("Corvelle call reanalyze failed: {} code={}", failure.domain, failure.code);
        run.publish(Progress::failed(failure.description));
    }
}

bool CallProcessor::needsProcessing(const Recording& recording)
{
    return recording.kind == Recording::Kind::call && recording.audioRef && !recording.summary;
}

double CallProcessor::voicedSeconds(const CallCapture::CallTracks& tracks)
{
    return wavVoicedSeconds(tracks.micURL) + wavVoicedSeconds(tracks.systemURL);
}

bool CallProcessor::canUseLiveTranscript(
    double durationSeconds, double voicedSeconds, std::int64_t lastFinalMs, std::int64_t finalWordCount)
{
    if (static_cast<double>(lastFinalMs) / 1000.0 < durationSeconds * liveCoverageFloor)
        return false;
    if (voicedSeconds < 3.0)
        return true;
    return static_cast<double>(finalWordCount) / voicedSeconds >= liveWordsPerVoicedSecondFloor;
}

namespace {

std::vector<VoicedSpan> spansOfFile(const std::filesystem::path& file)
{
    return findSpans(file).value_or(std::vector<VoicedSpan> {});
}

} // namespace

double CallProcessor::wavVoicedSeconds(const std::filesystem::path& file)
{
    double total = 0;
    for (const auto& span : spansOfFile(file))
        total += std::max(span.end - span.start, 0.0);
    return total;
}

double CallProcessor::wavDurationSeconds(const std::filesystem::path& file)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size <= WAVTrack::headerSize)
        return 0;
    std::uint8_t header[28] = {};
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const auto rate
        = WAVTrack::sampleRate(std::span<const std::uint8_t>(header, static_cast<std::size_t>(in.gcount())));
    return static_cast<double>(size - WAVTrack::headerSize) / (static_cast<double>(rate) * 2);
}

int CallProcessor::spanCount(const std::filesystem::path& file)
{
    return static_cast<int>(spansOfFile(file).size());
}

} // namespace CallPipeline
