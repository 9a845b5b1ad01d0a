// What keeps a take's words when its ordinary end cannot: another transcription of a saved take's
// kept audio, and the save of every unfinished take when the process ends.

#include <algorithm>
#include <exception>

#include "AppCore/DictionaryRules.h"
#include "DictationCoordinator/DictationCoordinator.h"
#include "DictationCoordinator/DictionaryApplication.h"
#include "DictationCoordinator/TakeFinish.h"
#include "DictationCoordinator/TrivialTake.h"
#include "DictationCore/DeliveryText.h"
#include "DictationCore/EnhanceSanityRule.h"
#include "Support/Log.h"
#include "Support/Text.h"
#include "VoiceClient/EnhanceGate.h"

namespace DictationCoordinator {

std::string_view DictationCoordinator::keptTextName(KeptText why)
{
    switch (why) {
    case KeptText::unconfirmed:
        return "unconfirmed";
    case KeptText::restOfTake:
        return "restOfTake";
    case KeptText::superseded:
        return "superseded";
    case KeptText::retranscribed:
        return "retranscribed";
    case KeptText::lineBreaks:
        return "lineBreaks";
    case KeptText::notSaved:
        return "notSaved";
    case KeptText::focusMoved:
        return "focusMoved";
    case KeptText::screenful:
        return "screenful";
    case KeptText::refusedCleanup:
        return "refusedCleanup";
    }
    return "unknown";
}

namespace {

// A take's text settled without typing: the route rules of a take (raw mode, the gate, the
// trivial-take rule), else a blocking enhancement kept only when the sanity rule accepts it.
struct SettledText {
    std::string text;
    bool enhanced = false;
    bool enhancementRan = false;
};

SettledText settleWithoutTyping(const std::string& text, const AppCore::Mode& mode, bool gateOn,
    VoiceClient::VoiceTransport& transport, VoiceClient::StreamingEnhancing* streaming,
    const DictationCoordinator::SocketEnhance& socketEnhance,
    const AppCore::RoutingSignals& signals, std::stop_token stop)
{
    const auto& config = VoiceClient::EnhanceGate::defaultConfig();
    if (mode.weight == AppCore::ModeWeight::raw || (gateOn && VoiceClient::EnhanceGate::isAlreadyClean(text, config))) {
        return { text };
    }
    if (gateOn) {
        if (auto verbatim = VoiceClient::EnhanceGate::verbatimText(text, config)) {
            return { *verbatim };
        }
    }
    if (TrivialTake::isTrivial(text)) {
        return { TrivialTake::tidy(text) };
    }
    const auto accepted = [&](const std::string& reply) {
        return !Support::Text::trimmed(reply).empty()
            && DictationCore::EnhanceSanityRule::accepts(text, reply, mode.weight);
    };
    // The routes of a take in their order, each answer whole before anything is done with it:
    // the realtime socket, the streamed request, the plain request.
    if (socketEnhance) {
        std::string streamed;
        try {
            if (socketEnhance(
                    text, mode, signals, [&](std::string_view piece) { streamed += piece; }, stop)) {
                streamed = Support::Text::trimmed(streamed);
                if (accepted(streamed)) {
                    return { std::move(streamed), true, true };
                }
            }
        } catch (...) {
            // A failed enhancement falls through to the next way, and at last to the text as transcribed.
        }
    }
    if (streaming) {
        try {
            auto reply = streaming->enhanceStreaming(
                text, mode, signals, [](std::string_view) {}, stop);
            if (accepted(reply)) {
                return { std::move(reply), true, true };
            }
        } catch (...) {
            // A failed enhancement falls through to the plain one, and at last to the text as transcribed.
        }
    }
    {
        try {
            auto result = transport.enhance(text, mode, signals, stop);
            if (accepted(result.text)) {
                return { std::move(result.text), true, true };
            }
        } catch (...) {
            // A failed enhancement keeps the text as transcribed.
        }
    }
    return { text, false, true };
}

} // namespace

void DictationCoordinator::retranscribe(const std::string& recordingID, std::function<void(bool)> done)
{
    const auto finish = [&done](bool transcribed) {
        if (done) {
            done(transcribed);
        }
    };
    if (!deps_.recordings || !deps_.takeAudio || isFinishing(recordingID)
        || std::find(retranscribing_.begin(), retranscribing_.end(), recordingID) != retranscribing_.end()) {
        finish(false);
        return;
    }
    retranscribing_.push_back(recordingID);
    // First the record (off the UI thread), then its mode (on it), then the upload (off it).
    deps_.executor->spawn([store = deps_.recordings, recordingID, onMain = onMain(), done = std::move(done)](
                              std::stop_token) mutable {
        std::optional<AppCore::Recording> recording;
        try {
            recording = store->recording(recordingID);
        } catch (const std::exception& error) {
            Support::Log::error("Corvelle: recording read failed: {}", error.what());
        }
        onMain([recordingID, recording = std::move(recording), done = std::move(done)](
                   DictationCoordinator& self) mutable {
            if (!recording || recording->kind != AppCore::Recording::Kind::dictation || !recording->audioRef) {
                self.retranscribing_.erase(
                    std::remove(self.retranscribing_.begin(), self.retranscribing_.end(), recordingID),
                    self.retranscribing_.end());
                if (done) {
                    done(false);
                }
                return;
            }
            const auto& d = self.deps_;
            // The take's own mode, as it was at the press; its application's when that mode
            // is gone.
            std::optional<AppCore::Mode> takeMode;
            if (recording->modeUsed && d.modeNamed) {
                takeMode = d.modeNamed(*recording->modeUsed);
            }
            AppCore::Mode mode = takeMode ? std::move(*takeMode) : d.resolveMode(recording->appTarget);
            const bool gateOn = d.enhanceGateEnabled && d.enhanceGateEnabled();
            std::vector<std::string> vocabulary;
            if (d.dictionary) {
                vocabulary = AppCore::DictionaryGlossary::vocabulary(self.dictionaryEntries(), 40);
            }
            AppCore::RoutingSignals signals {
                .mode = mode.name,
                .durationSeconds = recording->durationSeconds,
                .appTarget = recording->appTarget,
                .languageHint = d.languageHint ? d.languageHint() : std::nullopt,
                .modeWeight = mode.weight,
                .vocabulary = std::move(vocabulary),
            };
            d.executor->spawn([recording = std::move(*recording), mode = std::move(mode), gateOn,
                                  signals = std::move(signals), transport = d.transport,
                                  streaming = d.transportOffers.streaming,
                                  socketEnhance = d.socketEnhance, dictionary = d.dictionary, takeAudio = d.takeAudio,
                                  onMain = self.onMain(), done = std::move(done)](std::stop_token stop) mutable {
                std::optional<std::string> text;
                UploadFailure cause = UploadFailure::serviceFailed;
                AppCore::Recording updated = recording;
                if (const auto audio = takeAudio->read(*recording.audioRef)) {
                    try {
                        text = transport->transcribe(*audio, signals, stop).text;
                    } catch (...) {
                        cause = uploadFailureOf(std::current_exception());
                    }
                } else {
                    Support::Log::error("Corvelle: kept take audio is gone id={}", recording.id);
                }
                if (text && !Support::Text::trimmed(*text).empty()) {
                    std::string replaced = *text;
                    if (dictionary) {
                        std::vector<AppCore::DictionaryEntry> entries;
                        try {
                            entries = dictionary->dictionaryEntries();
                        } catch (...) {
                            // Without the dictionary the text is kept as transcribed.
                        }
                        replaced = applyDictionary(entries, *text).text;
                    }
                    auto settled
                        = settleWithoutTyping(
                              replaced, mode, gateOn, *transport, streaming.get(), socketEnhance, signals, stop);
                    updated.transcript = DictationCore::DeliveryText::withoutControlCharacters(settled.text);
                    updated.rawTranscript = settled.enhanced ? std::optional<std::string>(replaced) : std::nullopt;
                    updated.modeUsed = !settled.enhancementRan || settled.enhanced
                        ? std::optional<std::string>(mode.name)
                        : std::nullopt;
                    text = updated.transcript;
                } else if (text) {
                    // Heard, but no words in it: the take keeps its audio, nothing is offered.
                    text.reset();
                    cause = UploadFailure::serviceFailed;
                }
                onMain([updated = std::move(updated), text, cause, done = std::move(done)](
                           DictationCoordinator& self) mutable {
                    self.retranscribed(std::move(updated), text, cause, std::move(done));
                });
            });
        });
    });
}

void DictationCoordinator::retranscribed(
    AppCore::Recording updated, std::optional<std::string> text, UploadFailure cause, std::function<void(bool)> done)
{
    retranscribing_.erase(
        std::remove(retranscribing_.begin(), retranscribing_.end(), updated.id), retranscribing_.end());
    if (!text) {
        Support::Log::info("Corvelle dictation retranscribe failed cause={}", toString(cause));
        if (deps_.onTranscriptionFailure) {
            deps_.onTranscriptionFailure(FailedTake { updated.id, cause });
        }
        if (done) {
            done(false);
        }
        return;
    }
    // The text is in the record now: the kept audio goes once the record no longer needs it.
    const auto audioRef = updated.audioRef;
    updated.audioRef.reset();
    updated.updatedAt = deps_.clock->now();
    saveRecording(std::move(updated));
    if (audioRef) {
        lastSave_
            = deps_.executor->spawn([previous = lastSave_, takeAudio = deps_.takeAudio, audioRef](std::stop_token) {
                  previous.wait();
                  takeAudio->discard(*audioRef);
              });
    }
    Support::Log::info("Corvelle dictation retranscribed");
    keepText(*text, KeptText::retranscribed);
    if (done) {
        done(true);
    }
}

bool DictationCoordinator::isFinishing(const std::string& recordingID) const
{
    return std::any_of(inFlight_.begin(), inFlight_.end(), [&](const std::weak_ptr<TakeFinish>& weak) {
        const auto take = weak.lock();
        return take && !take->ended && !take->uploadFailed && take->record.recordingID == recordingID;
    });
}

Support::TaskHandle DictationCoordinator::keepUnfinishedTakes()
{
    // The held take first: its audio is all there is of it.
    std::shared_ptr<TakeFinish> held;
    if (current_) {
        UtteranceContext context = std::move(*current_);
        current_.reset();
        CaptureKit::CaptureResult captured = deps_.capture->stop();
        if (deps_.streamer) {
            deps_.streamer->cancel();
        }
        const double byteRate = deps_.capture->bytesPerSecond();
        const double duration = byteRate > 0 ? static_cast<double>(captured.audio.size()) / byteRate : 0;
        if (duration >= deps_.minUtteranceSeconds) {
            held = std::make_shared<TakeFinish>(std::move(context));
            held->release.audio = std::move(captured.audio);
            held->release.byteRate = byteRate;
            held->release.durationSeconds = duration;
            inFlight_.push_back(held);
        }
    }
    for (const auto& weak : inFlight_) {
        const auto take = weak.lock();
        // A take whose text is saved already is between its delivery and its end (the
        // companion settling): saving its transcript again would replace the cleaned-up text.
        if (!take || take->ended || take->textSaved || take->context.privacy->answered() == true) {
            continue;
        }
        if (take->transcribed && !Support::Text::trimmed(take->transcription.replaced).empty()) {
            saveTake(*take, take->transcription.replaced);
            continue;
        }
        // Kept at its release already, or nothing to keep.
        if (!deps_.takeAudio || take->release.audio.empty() || take->record.audioRef) {
            continue;
        }
        auto& record = take->record;
        // The file is written right before the record that names it, in the save order.
        const auto path = (deps_.takeAudio->folder() / (record.recordingID + ".wav")).string();
        record.audioRef = path;
        if (!record.createdAt) {
            record.createdAt = deps_.clock->now();
        }
        AppCore::Recording recording {
            .id = record.recordingID,
            .kind = AppCore::Recording::Kind::dictation,
            .audioRef = path,
            .durationSeconds = take->release.durationSeconds,
            .createdAt = *record.createdAt,
            .appTarget = take->context.bundleID,
            .modeUsed = take->context.mode.name,
            .updatedAt = deps_.clock->now(),
        };
        saveRecording(std::move(recording), [takeAudio = deps_.takeAudio, take] {
            if (take->context.privacy->wait()) {
                return false;
            }
            try {
                takeAudio->keep(take->record.recordingID, take->release.audio);
                return true;
            } catch (const std::exception& error) {
                Support::Log::error("Corvelle: take audio could not be kept: {}", error.what());
                return false;
            }
        });
        Support::Log::info("Corvelle dictation kept at quit id={}", record.recordingID);
    }
    return lastSave_;
}

} // namespace DictationCoordinator
