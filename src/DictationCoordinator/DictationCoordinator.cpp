#include "DictationCoordinator/DictationCoordinator.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>

#include <fmt/format.h>

#include "AppCore/DictionaryRules.h"
#include "DictationCoordinator/AudioConversion.h"
#include "DictationCoordinator/DictionaryApplication.h"
#include "DictationCoordinator/TakeFinish.h"
#include "Support/Log.h"
#include "Support/Text.h"

namespace DictationCoordinator {

namespace {

constexpr const char* microphoneMessage = "Couldn't grab the microphone \u2014 check your input device.";
constexpr double deafHoldSeconds = 1.0;
constexpr std::uint32_t uploadRate = 16000;

double secondsBetween(Support::Clock::Instant from, Support::Clock::Instant to)
{
    return std::chrono::duration<double>(to - from).count();
}

std::string errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Something went wrong \u2014 please try again.";
    }
}

// What an upload attempt gave: a text, or the error's description and cause.
struct Upload {
    std::optional<std::string> text;
    std::string error;
    UploadFailure cause = UploadFailure::serviceFailed;
};

Upload upload(VoiceClient::VoiceTransport& transport, std::span<const std::uint8_t> audio,
    const AppCore::RoutingSignals& signals, std::stop_token stop)
{
    try {
        return { transport.transcribe(audio, signals, stop).text, {}, {} };
    } catch (...) {
        const auto error = std::current_exception();
        return { std::nullopt, errorText(error), uploadFailureOf(error) };
    }
}

} // namespace

std::shared_ptr<DictationCoordinator> DictationCoordinator::create(Dependencies dependencies)
{
    const auto& d = dependencies;
    if (!d.capture || !d.transport || !d.inserter || !d.renderer || !d.frontmost || !d.resolveMode || !d.mainQueue
        || !d.executor || !d.clock || !d.sleeper) {
        throw std::invalid_argument("DictationCoordinator: a required service is missing");
    }
    return std::shared_ptr<DictationCoordinator>(new DictationCoordinator(std::move(dependencies)));
}

DictationCoordinator::DictationCoordinator(Dependencies dependencies)
    : deps_(std::move(dependencies))
    , machine_(deps_.machine)
    , deafTakeMeter_(std::make_shared<TakeEnergyMeter>())
{
    if (!deps_.now) {
        deps_.now = [clock = deps_.clock] { return clock->monotonicNow(); };
    }
}

DictationCoordinator::~DictationCoordinator() = default;

void DictationCoordinator::post(const AppCore::AppEvent& event)
{
    if (auto trigger = machine_.handle(event)) {
        deps_.renderer->fire(*trigger);
    }
    deps_.renderer->render(machine_.state);
}

void DictationCoordinator::sleepThen(double seconds, std::function<void()> then)
{
    if (!(seconds > 0)) {
        onMain()([then = std::move(then)](DictationCoordinator&) { then(); });
        return;
    }
    const auto duration = std::chrono::duration_cast<Support::Clock::Duration>(std::chrono::duration<double>(seconds));
    deps_.executor->spawn(
        [sleeper = deps_.sleeper, onMain = onMain(), duration, then = std::move(then)](std::stop_token stop) mutable {
            sleeper->sleep(duration, stop);
            onMain([then = std::move(then)](DictationCoordinator&) { then(); });
        });
}

// ---- press ------------------------------------------------------------------------------------

void DictationCoordinator::press()
{
    if (deps_.streamer) {
        deps_.streamer->cancel();
    }
    if (progressiveEngine_) {
        progressiveEngine_->abort();
    }
    if (deps_.transportOffers.prewarming) {
        deps_.transportOffers.prewarming->prewarm();
    }
    ++generation_;

    auto target = deps_.frontmost->frontmostBundleID();
    auto modeApp = deps_.frontmost->bundleIDForModeResolution();
    AppCore::Mode mode = deps_.resolveMode(modeApp);
    Support::Log::info("dictation mode={} app={}", mode.name, target.value_or("self/nil"));

    std::vector<std::string> vocabulary;
    if (deps_.dictionary) {
        vocabulary = AppCore::DictionaryGlossary::vocabulary(dictionaryEntries(), 40);
    }
    current_ = UtteranceContext { generation_, std::move(target), mode, std::move(vocabulary),
        deps_.clock->monotonicNow() };
    current_->modeBundleID = std::move(modeApp);
    // Asked while the user speaks, so the answer is in before the take has anything to keep.
    if (deps_.targetPrivacy) {
        deps_.executor->spawn([probe = deps_.targetPrivacy, privacy = current_->privacy](std::stop_token) {
            auto field = FieldPrivacy::ordinary;
            try {
                field = probe();
            } catch (...) {
                Support::Log::info(
                    "Corvelle dictation: private-field probe failed: {}", errorText(std::current_exception()));
            }
            privacy->answer(field);
        });
    } else {
        current_->privacy->answer(false);
    }
    deafTakeMeter_->reset();
    if (deps_.onActiveMode) {
        deps_.onActiveMode(mode);
    }
    post(AppCore::AppEvent::micCapturing());

    auto onChunk = makeChunkHandler();
    if (auto async = deps_.asyncCapture) {
        deps_.executor->spawn([capture = deps_.capture, async = std::move(async), onChunk = std::move(onChunk), onMain = onMain(),
                                  takeGeneration = generation_](std::stop_token) {
            std::optional<std::string> failure;
            try {
                async->startAsync(onChunk);
            } catch (...) {
                failure = errorText(std::current_exception());
            }
            onMain([takeGeneration, failure](
                       DictationCoordinator& self) { self.captureStarted(takeGeneration, failure); });
        });
        return;
    }
    try {
        deps_.capture->start(std::move(onChunk));
    } catch (...) {
        captureFailed(errorText(std::current_exception()));
        return;
    }
    if (deps_.streamer && current_) {
        beginStream(*current_);
    }
}

void DictationCoordinator::keepPendingTake(const std::shared_ptr<TakeFinish>& take)
{
    const auto& takeAudio = deps_.takeAudio;
    const auto privacy = take->context.privacy;
    const auto answer = privacy->answered();
    if (!deps_.recordings || !takeAudio || take->release.audio.empty() || answer == true) {
        return;
    }
    auto& record = take->record;
    record.createdAt = deps_.clock->now();
    record.audioRef = takeAudio->referenceFor(record.recordingID);
    bool written = false;
    if (answer == false) {
        // Written before the release returns, into the system's cache only (a few megabytes for
        // a minute of speech, milliseconds): from here on the end of the process, however it
        // comes, leaves the take behind. The record that names the file follows on the executor;
        // a file without one is found at the next start.
        try {
            takeAudio->keep(record.recordingID, take->release.audio, TakeAudioFolder::Flush::toSystem);
            written = true;
            Support::Log::info("Corvelle dictation take pending id={}", record.recordingID);
        } catch (const std::exception& error) {
            Support::Log::error("Corvelle: take audio could not be kept: {}", error.what());
            record.audioRef.reset();
            return;
        }
    }
    saveRecording(
        AppCore::Recording {
            .id = record.recordingID,
            .kind = AppCore::Recording::Kind::dictation,
            .audioRef = record.audioRef,
            .durationSeconds = take->release.durationSeconds,
            .createdAt = *record.createdAt,
            .appTarget = take->context.bundleID,
            .modeUsed = take->context.mode.name,
            .updatedAt = deps_.clock->now(),
        },
        [take, privacy, takeAudio, written] {
            if (privacy->wait()) {
                return false;
            }
            if (written) {
                return true;
            }
            try {
                takeAudio->keep(take->record.recordingID, take->release.audio);
                Support::Log::info("Corvelle dictation take pending id={}", take->record.recordingID);
                return true;
            } catch (const std::exception& error) {
                Support::Log::error("Corvelle: take audio could not be kept: {}", error.what());
                return false;
            }
        });
}

std::vector<AppCore::DictionaryEntry> DictationCoordinator::dictionaryEntries() const
{
    try {
        return deps_.dictionary->dictionaryEntries();
    } catch (...) {
        return {};
    }
}

CaptureKit::AudioCapturing::ChunkHandler DictationCoordinator::makeChunkHandler()
{
    return [onMain = onMain(), streamer = deps_.streamer, meter = deafTakeMeter_](const CaptureKit::AudioChunk& chunk) {
        if (onMain.ownerGone()) {
            return;
        }
        if (streamer) {
            streamer->feed(chunk.samples);
        }
        meter->add(chunk.samples);
        onMain([level = chunk.level](DictationCoordinator& self) { self.post(AppCore::AppEvent::audioLevel(level)); });
    };
}

void DictationCoordinator::captureStarted(std::int64_t takeGeneration, std::optional<std::string> failure)
{
    if (takeGeneration != generation_) {
        return;
    }
    if (failure) {
        captureFailed(*failure);
        return;
    }
    if (!current_) {
        deps_.capture->stop();
        return;
    }
    if (deps_.streamer) {
        beginStream(*current_);
    }
}

void DictationCoordinator::captureFailed(const std::string& description)
{
    current_.reset();
    if (deps_.onActiveMode) {
        deps_.onActiveMode(std::nullopt);
    }
    post(AppCore::AppEvent::permissionOrOfflineError(description));
    if (deps_.onCaptureFailure) {
        deps_.onCaptureFailure(microphoneMessage);
    }
}

void DictationCoordinator::beginStream(const UtteranceContext& context)
{
    const AppCore::RoutingSignals signals {
        .mode = context.mode.name,
        .appTarget = context.bundleID,
        .languageHint = deps_.languageHint ? deps_.languageHint() : std::nullopt,
        .modeWeight = context.mode.weight,
        .vocabulary = context.vocabulary,
    };
    // The handler goes in before the stream begins, so the first partial is not missed.
    deps_.streamer->setOnInterim([onMain = onMain(), takeGeneration = context.generation](const std::string& text) {
        onMain([takeGeneration, text](DictationCoordinator& self) {
            if (self.current_ && self.generation_ == takeGeneration && self.deps_.onPartial) {
                self.deps_.onPartial(text);
            }
        });
    });
    deps_.streamer->begin(signals, deps_.capture->bytesPerSecond() / 2);
}

// ---- cancel -----------------------------------------------------------------------------------

void DictationCoordinator::cancelTake()
{
    if (!current_) {
        return;
    }
    deps_.capture->stop();
    if (deps_.streamer) {
        deps_.streamer->cancel();
    }
    current_.reset();
    if (deps_.onActiveMode) {
        deps_.onActiveMode(std::nullopt);
    }
    post(AppCore::AppEvent::returnedToIdle());
}

bool DictationCoordinator::offerPasteRecovery(const std::string& text)
{
    if (deps_.onPasteRecovery) {
        deps_.onPasteRecovery(text);
        return false;
    }
    return true;
}

// ---- release: transcription paths -------------------------------------------------------------

void DictationCoordinator::followFocusMovedDuringTheHold(UtteranceContext& context)
{
    // The text goes to the application in front when the key comes up: when the user moved to
    // another one while speaking, that one's mode shapes the take, as it would have at a press
    // there. Where the text may be typed is still decided at delivery (the row names where it
    // landed).
    auto modeApp = deps_.frontmost->bundleIDForModeResolution();
    if (modeApp == context.modeBundleID) {
        return;
    }
    context.modeBundleID = std::move(modeApp);
    context.mode = deps_.resolveMode(context.modeBundleID);
    Support::Log::info("dictation mode={} app={} (the focus moved during the take)", context.mode.name,
        context.modeBundleID.value_or("self/nil"));
}

void DictationCoordinator::release(std::function<void()> done)
{
    std::optional<Instant> releaseInstant;
    LatencySample latencySample = deps_.onLatencySample;
    if (latencySample) {
        releaseInstant = deps_.now();
    }
    CaptureKit::CaptureResult captured = deps_.capture->stop();

    if (!current_ || current_->generation != generation_) {
        if (deps_.diagnostics) {
            deps_.diagnostics->log("press-end", { { "exit", "stale-no-live-press" } });
        }
        if (done) {
            done();
        }
        return;
    }
    UtteranceContext context = std::move(*current_);
    current_.reset();
    followFocusMovedDuringTheHold(context);

    const double byteRate = deps_.capture->bytesPerSecond();
    const double duration = byteRate > 0 ? static_cast<double>(captured.audio.size()) / byteRate : 0;
    if (duration < deps_.minUtteranceSeconds) {
        finishShortTake(context, duration, deps_.capture->captureDiag(), std::move(done));
        return;
    }

    auto take = std::make_shared<TakeFinish>(std::move(context));
    auto& released = take->release;
    released.voiced = deafTakeMeter_->meanEnergy() >= deps_.deafTakeEnergyFloor;
    if (released.voiced) {
        deafTakePolicy_.rearm();
    }
    post(AppCore::AppEvent::backendProcessing());
    take->timings.transcriptionStart = deps_.clock->monotonicNow();
    const auto& ctx = take->context;
    released.signals = AppCore::RoutingSignals {
        .mode = ctx.mode.name,
        .snrEstimate = captured.snrEstimate,
        .durationSeconds = duration,
        .appTarget = ctx.bundleID,
        .languageHint = deps_.languageHint ? deps_.languageHint() : std::nullopt,
        .modeWeight = ctx.mode.weight,
        .vocabulary = ctx.vocabulary,
    };
    released.audio = std::move(captured.audio);
    released.byteRate = byteRate;
    released.durationSeconds = duration;
    released.latencySample = std::move(latencySample);
    take->timings.releaseInstant = releaseInstant;
    take->done = std::move(done);

    inFlight_.erase(std::remove_if(inFlight_.begin(), inFlight_.end(),
                        [](const std::weak_ptr<TakeFinish>& held) {
                            const auto strong = held.lock();
                            return !strong || strong->ended;
                        }),
        inFlight_.end());
    inFlight_.push_back(take);
    keepPendingTake(take);

    deps_.executor->spawn(
        [take, streamer = deps_.streamer, transport = deps_.transport, dictionary = deps_.dictionary,
            takeAudio = deps_.takeAudio, clock = deps_.clock, onMain = onMain()](std::stop_token stop) {
            const auto& released = take->release;
            auto& transcription = take->transcription;
            Upload result;
            std::optional<CaptureKit::Bytes> converted;
            auto uploadAudio = [&]() -> std::span<const std::uint8_t> {
                converted = downsampleWAV(released.audio, uploadRate);
                return converted ? std::span<const std::uint8_t>(*converted) : released.audio;
            };
            std::span<const std::uint8_t> sent = released.audio;
            if (streamer) {
                std::optional<std::string> streamed;
                try {
                    streamed = streamer->finish(stop);
                } catch (...) {
                    // A stream that fails falls back to the batch upload below, which logs it.
                }
                if (!streamed) {
                    Support::Log::info("Corvelle streaming fell back to batch");
                    sent = uploadAudio();
                    result = upload(*transport, sent, *released.signals, stop);
                    transcription.pathLabel = "batch";
                    transcription.fallback = true;
                } else if (Support::Text::trimmed(*streamed).empty() && released.voiced) {
                    sent = uploadAudio();
                    result = upload(*transport, sent, *released.signals, stop);
                    transcription.pathLabel = result.text ? "stream-empty-batch-retry" : "stream";
                    transcription.fallback = true;
                } else {
                    result.text = std::move(streamed);
                    transcription.pathLabel = "stream";
                }
            } else {
                result = upload(*transport, sent, *released.signals, stop);
                transcription.pathLabel = "batch";
            }
            if (!result.text) {
                // The speech is all the take has: it is kept as it was sent, for another try,
                // unless it was kept at release already or went into a private field.
                std::optional<std::string> audioRef;
                if (takeAudio && !take->record.audioRef && !take->context.privacy->wait()) {
                    try {
                        audioRef = takeAudio->keep(take->record.recordingID, sent);
                    } catch (const std::exception& error) {
                        Support::Log::error("Corvelle: take audio could not be kept: {}", error.what());
                    }
                }
                onMain([take, audioRef, cause = result.cause, message = result.error](DictationCoordinator& self) {
                    if (audioRef) {
                        take->record.audioRef = audioRef;
                    }
                    self.transcriptionFailed(take, cause, message);
                });
                return;
            }
            transcription.transcript = std::move(*result.text);
            transcription.settleSeconds = secondsBetween(take->timings.transcriptionStart, clock->monotonicNow());
            transcription.replaced = transcription.transcript;
            if (dictionary && !Support::Text::trimmed(transcription.transcript).empty()) {
                std::vector<AppCore::DictionaryEntry> entries;
                try {
                    entries = dictionary->dictionaryEntries();
                } catch (...) {
                    // Without the dictionary the transcript is kept as heard.
                }
                auto replaced = applyDictionary(entries, transcription.transcript);
                transcription.replaced = std::move(replaced.text);
                transcription.appliedCounts = std::move(replaced.appliedCounts);
            }
            onMain([take](DictationCoordinator& self) { self.transcriptInHand(take); });
        });
}

void DictationCoordinator::finishShortTake(
    const UtteranceContext& context, double duration, const std::string& captureDiag, std::function<void()> done)
{
    const double held = secondsBetween(context.pressedAt, deps_.clock->monotonicNow());
    const bool voiced = deafTakeMeter_->meanEnergy() >= deps_.deafTakeEnergyFloor;
    const bool deafHold = held >= deafHoldSeconds;
    if (deps_.diagnostics) {
        deps_.diagnostics->log("press-end",
            { { "exit", deafHold ? "deaf-hold" : "empty-tap" }, { "held", fmt::format("{:.2f}", held) },
                { "duration", fmt::format("{:.2f}", duration) }, { "voiced", voiced ? "y" : "n" },
                { "cap", captureDiag } });
    }
    if (deafHold && deafTakePolicy_.shouldWarn() && deps_.onDeafTake) {
        deps_.onDeafTake();
    }
    if (deps_.streamer) {
        deps_.streamer->cancel();
    }
    if (deps_.onActiveMode) {
        deps_.onActiveMode(std::nullopt);
    }
    post(AppCore::AppEvent::returnedToIdle());
    if (done) {
        done();
    }
}

void DictationCoordinator::noteLastDictation(const std::string& text, std::int64_t takeGeneration)
{
    if (lastDictationGeneration_ <= takeGeneration) {
        lastDictation_ = text;
        lastDictationGeneration_ = takeGeneration;
    }
}

bool DictationCoordinator::isCurrent(const TakeFinish& take) const
{
    return take.context.generation == generation_;
}

void DictationCoordinator::writeTakeEvent(std::string_view path, bool voiced, bool empty)
{
    if (deps_.diagnostics) {
        deps_.diagnostics->log("take",
            { { "path", std::string(path) }, { "voiced", voiced ? "y" : "n" }, { "empty", empty ? "y" : "n" } });
    }
}

void DictationCoordinator::transcriptInHand(std::shared_ptr<TakeFinish> take)
{
    take->transcribed = true;
    const auto& transcription = take->transcription;
    const bool empty = Support::Text::trimmed(transcription.transcript).empty();
    // A field not known yet to be ordinary notes nothing; the delivery notes it once it is.
    const bool isPrivate = !take->context.privacy->knownOrdinary();
    if (!empty && !isPrivate) {
        noteLastDictation(transcription.transcript, take->context.generation);
    }
    if (!isCurrent(*take)) {
        // A newer take owns the field now; this one's words are saved and offered, not typed.
        if (!empty) {
            saveTake(*take, transcription.replaced);
            keepText(transcription.replaced, KeptText::superseded);
        } else {
            dropPendingTake(*take);
        }
        writeTakeEvent(take->transcription.pathLabel, take->release.voiced, empty);
        take->finished();
        return;
    }
    if (empty) {
        emptyOutcome(std::move(take));
        return;
    }
    if (deps_.dictionary && !transcription.appliedCounts.empty()) {
        deps_.executor->spawn([dictionary = deps_.dictionary, counts = transcription.appliedCounts](std::stop_token) {
            for (const auto& [id, count] : counts) {
                for (std::int64_t i = 0; i < count; ++i) {
                    try {
                        dictionary->markDictionaryApplied(id);
                    } catch (...) {
                        Support::Log::info("Corvelle dictionary: entry {} not marked applied: {}", id,
                            errorText(std::current_exception()));
                    }
                }
            }
        });
    }
    if (!isPrivate) {
        noteLastDictation(transcription.replaced, take->context.generation);
    }
    chooseRoute(std::move(take));
}

void DictationCoordinator::dropPendingTake(TakeFinish& take)
{
    // Heard, and no words in it: nothing of the take is kept, as for a take never kept at all.
    if (!take.record.audioRef || !deps_.recordings) {
        return;
    }
    lastSave_
        = deps_.executor->spawn([previous = lastSave_, store = deps_.recordings, takeAudio = deps_.takeAudio,
                                    id = take.record.recordingID, audioRef = *take.record.audioRef](std::stop_token) {
              previous.wait();
              try {
                  store->deleteRecording(id);
              } catch (const std::exception& error) {
                  // The record stays, and its audio with it, for another try at the next start.
                  Support::Log::error("Corvelle: recording delete failed: {}", error.what());
                  return;
              }
              if (takeAudio) {
                  takeAudio->discard(audioRef);
              }
          });
    take.record.audioRef.reset();
}

void DictationCoordinator::foundPasswordField(TakeFinish& take)
{
    if (!take.context.privacy->foundPasswordField()) {
        return;
    }
    // The application still named the field it had left when the key went down, so the take was
    // begun as an ordinary one: its pending record and audio may be in already, and its words in
    // the last dictation. None of it stays; saves still to come see a private take and do nothing.
    take.privateAfterAll = true;
    Support::Log::info("Corvelle dictation private after all: the take reached a password field, nothing kept");
    if (lastDictationGeneration_ == take.context.generation) {
        lastDictation_.reset();
    }
    if (!deps_.recordings) {
        return;
    }
    std::optional<std::string> audioRef = take.record.audioRef;
    if (!audioRef && deps_.takeAudio) {
        audioRef = deps_.takeAudio->referenceFor(take.record.recordingID);
    }
    take.record.audioRef.reset();
    lastSave_ = deps_.executor->spawn([previous = lastSave_, store = deps_.recordings, takeAudio = deps_.takeAudio,
                                          id = take.record.recordingID, audioRef](std::stop_token) {
        previous.wait();
        // The audio goes even when the record cannot: a password's sound is never kept for another try.
        if (takeAudio && audioRef) {
            takeAudio->discard(*audioRef);
        }
        try {
            store->deleteRecording(id);
        } catch (const std::exception& error) {
            Support::Log::error("Corvelle: recording delete failed: {}", error.what());
        }
    });
}

void DictationCoordinator::emptyOutcome(std::shared_ptr<TakeFinish> take)
{
    dropPendingTake(*take);
    if (deps_.onActiveMode) {
        deps_.onActiveMode(std::nullopt);
    }
    post(AppCore::AppEvent::returnedToIdle());
    if (take->release.voiced) {
        deps_.renderer->fire(AppCore::CharacterTrigger::take("shy"));
        if (deps_.onEmptyTake) {
            deps_.onEmptyTake();
        }
    } else if (deafTakePolicy_.shouldWarn() && deps_.onDeafTake) {
        deps_.onDeafTake();
    }
    writeTakeEvent(take->transcription.pathLabel, take->release.voiced, true);
    take->finished();
}

void DictationCoordinator::transcriptionFailed(
    std::shared_ptr<TakeFinish> take, UploadFailure cause, std::string message)
{
    // The take is saved with its audio and no text, for another try; the user is told why the
    // words did not come, never that none were heard.
    take->uploadFailed = true;
    std::optional<std::string> recordingID;
    if (take->record.audioRef) {
        saveTake(*take, "");
        recordingID = take->record.recordingID;
    }
    Support::Log::info("Corvelle dictation upload failed cause={} kept={}", toString(cause), recordingID ? "y" : "n");
    if (deps_.onTranscriptionFailure) {
        deps_.onTranscriptionFailure(FailedTake { recordingID, cause });
    }
    if (!isCurrent(*take)) {
        writeTakeEvent(take->transcription.pathLabel, take->release.voiced, true);
        take->finished();
        return;
    }
    if (deps_.onActiveMode) {
        deps_.onActiveMode(std::nullopt);
    }
    const auto takeGeneration = take->context.generation;
    showFailure(std::move(message), takeGeneration, [this, take] {
        writeTakeEvent(take->transcription.pathLabel, take->release.voiced, true);
        take->finished();
    });
}

void DictationCoordinator::showFailure(std::string message, std::int64_t takeGeneration, std::function<void()> then)
{
    if (takeGeneration != generation_) {
        then();
        return;
    }
    post(AppCore::AppEvent::permissionOrOfflineError(std::move(message)));
    // `then` runs only while the coordinator lives (sleepThen checks), so `this` is valid in it.
    sleepThen(deps_.needsYouRecoverySeconds, [this, takeGeneration, then = std::move(then)] {
        if (takeGeneration == generation_) {
            post(AppCore::AppEvent::returnedToIdle());
        }
        then();
    });
}

} // namespace DictationCoordinator
