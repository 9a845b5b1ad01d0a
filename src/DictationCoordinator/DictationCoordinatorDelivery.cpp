// The second half of a take's finish: route choice, enhancement, delivery, save and timing.

#include <chrono>
#include <exception>
#include <iterator>

#include <fmt/format.h>

#include "DictationCoordinator/DictationCoordinator.h"
#include "DictationCoordinator/TakeFinish.h"
#include "DictationCoordinator/TrivialTake.h"
#include "DictationCore/DeliveryText.h"
#include "DictationCore/EnhanceSanityRule.h"
#include "DictationCore/ProgressiveInsertEngine.h"
#include "Support/Log.h"
#include "Support/Text.h"
#include "Support/Uuid.h"
#include "VoiceClient/EnhanceGate.h"

namespace DictationCoordinator {

namespace {

constexpr std::size_t minFlush = 12;
// Pauses before a failed save is tried again; after the last, the save is given up. Short, since
// a quit waits for the saves.
constexpr Support::Clock::Duration saveRetryPauses[]
    = { std::chrono::milliseconds(500), std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(4) };

std::int64_t wholeMs(Support::Clock::Duration duration)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

std::int64_t ttftMs(const TakeFinish& take)
{
    const auto& timings = take.timings;
    if (!timings.firstToken || !timings.enhancementStart) {
        return 0;
    }
    auto mark = timings.firstToken->at();
    return mark ? std::max<std::int64_t>(0, wholeMs(*mark - *timings.enhancementStart)) : 0;
}

// What an enhancement stream left behind, handed from the worker to the UI thread.
struct StreamResult {
    enum class Kind { noStream, ended, failed };
    Kind kind = Kind::noStream;
    std::string text;
    DictationCore::ProgressiveInsertOutcome outcome;
    // The sanity rule refused the answer before any of it was typed.
    bool refused = false;
};

// A take whose typing stopped part-way: its whole text and what typing did not reach. The whole
// streamed answer, when known and beginning with what was typed, gives both; otherwise the raw
// transcript's words after the typed ones do, or, when the two cannot be lined up, the whole raw
// transcript after " — ", as the engine completes a field after a failed stream.
struct TypedSplit {
    std::string whole;
    std::optional<std::string> rest;
};

TypedSplit splitTyped(const std::optional<std::string>& streamed, const std::string& typed, const std::string& raw)
{
    const std::string typedText = Support::Text::trimmed(typed);
    if (streamed) {
        const std::string whole = Support::Text::trimmed(*streamed);
        if (whole.compare(0, typedText.size(), typedText) == 0) {
            std::string rest = Support::Text::trimmed(std::string_view(whole).substr(typedText.size()));
            return { whole, rest.empty() ? std::nullopt : std::optional<std::string>(std::move(rest)) };
        }
    }
    if (typedText.empty()) {
        const std::string whole = Support::Text::trimmed(streamed ? *streamed : raw);
        return { whole, whole.empty() ? std::nullopt : std::optional<std::string>(whole) };
    }
    if (const auto remainder = DictationCore::RawTailAlignment::remainder(raw, typedText)) {
        if (remainder->empty()) {
            return { typedText, std::nullopt };
        }
        return { typedText + " " + *remainder, *remainder };
    }
    const std::string rawText = Support::Text::trimmed(raw);
    return { typedText + " \u2014 " + rawText, rawText };
}

// The log's words for a stop of progressive typing; a refused character by its code point only,
// and not at all for a private take's.
std::string whyTypingStopped(const DictationCore::TypingStop& stopped, bool privateTake)
{
    using Reason = DictationCore::TypingStop::Reason;
    switch (stopped.reason) {
    case Reason::untypableCharacter: {
        if (privateTake) {
            return "the window cannot take a character";
        }
        const auto points = Support::Text::codePoints(stopped.character);
        return fmt::format(
            "the window cannot take U+{:04X}", points.empty() ? 0u : static_cast<std::uint32_t>(points[0]));
    }
    case Reason::screenful:
        return "a screenful typed";
    case Reason::focusMoved:
        break;
    }
    return "focus moved";
}

} // namespace

void DictationCoordinator::chooseRoute(std::shared_ptr<TakeFinish> take)
{
    const std::string& text = take->transcription.replaced;
    auto& enhancement = take->enhancement;
    auto& delivery = take->delivery;
    const auto gateOn = [this] { return deps_.enhanceGateEnabled && deps_.enhanceGateEnabled(); };
    if (take->context.mode.weight == AppCore::ModeWeight::raw) {
        enhancement.routeWord = EnhanceRoute::skip;
        delivery.finalText = text;
    } else if (gateOn() && VoiceClient::EnhanceGate::isAlreadyClean(text, VoiceClient::EnhanceGate::defaultConfig())) {
        enhancement.routeWord = EnhanceRoute::skip;
        delivery.finalText = text;
    } else if (auto verbatim = gateOn()
            ? VoiceClient::EnhanceGate::verbatimText(text, VoiceClient::EnhanceGate::defaultConfig())
            : std::nullopt) {
        enhancement.routeWord = EnhanceRoute::local;
        delivery.finalText = *verbatim;
    } else if (TrivialTake::isTrivial(text)) {
        enhancement.routeWord = EnhanceRoute::local;
        enhancement.trivial = true;
        delivery.finalText = TrivialTake::tidy(text);
    } else {
        startEnhancement(std::move(take));
        return;
    }
    deliver(std::move(take));
}

void DictationCoordinator::startEnhancement(std::shared_ptr<TakeFinish> take)
{
    take->timings.enhancementStart = deps_.clock->monotonicNow();
    take->timings.firstToken = std::make_shared<FirstCharClock>();
    const bool progressive = deps_.progressiveEnabled && deps_.progressiveEnabled() && deps_.incrementalTyper;
    if (progressive && deps_.socketEnhance) {
        socketRoute(std::move(take));
    } else if (progressive && deps_.transportOffers.streaming) {
        edgeRoute(std::move(take));
    } else {
        blockingRoute(std::move(take));
    }
}

std::shared_ptr<DictationCore::ProgressiveInsertEngine> DictationCoordinator::makeEngine(const TakeFinish& take)
{
    progressiveEngine_ = std::make_shared<DictationCore::ProgressiveInsertEngine>(
        deps_.incrementalTyper, take.transcription.replaced, take.context.bundleID, minFlush);
    return progressiveEngine_;
}

void DictationCoordinator::clearEngine(const std::shared_ptr<DictationCore::ProgressiveInsertEngine>& engine)
{
    // A newer take may already hold an engine of its own; only this take's is let go.
    if (progressiveEngine_ == engine) {
        progressiveEngine_.reset();
    }
}

void DictationCoordinator::socketRoute(std::shared_ptr<TakeFinish> take)
{
    take->enhancement.routeWord = EnhanceRoute::socket;
    auto engine = makeEngine(*take);
    deps_.executor->spawn([take, engine, socketEnhance = deps_.socketEnhance, clock = deps_.clock, onMain = onMain()](
                              std::stop_token stop) {
        StreamResult result;
        std::string socketText;
        // Nothing is typed until the sanity rule has seen enough of the answer.
        DictationCore::EnhanceSanityRule::StreamCheck check(take->transcription.replaced, take->context.mode.weight);
        const PieceHandler onPiece = [&](std::string_view piece) {
            const auto now = clock->monotonicNow();
            take->timings.firstChar->stamp(now);
            take->timings.firstToken->stamp(now);
            socketText += piece;
            if (const auto pass = check.feed(DictationCore::DeliveryText::withoutControlCharacters(piece));
                !pass.empty()) {
                engine->feed(pass);
            }
        };
        try {
            if (socketEnhance(
                    take->transcription.replaced, take->context.mode, *take->release.signals, onPiece, stop)) {
                result.kind = StreamResult::Kind::ended;
                result.text = Support::Text::trimmed(socketText);
                if (const auto pass = check.finish(); !pass.empty()) {
                    engine->feed(pass);
                }
                result.refused = check.refused();
                result.outcome = engine->finish();
            } else if (result.outcome = engine->reconcile();
                       result.outcome.kind != DictationCore::ProgressiveInsertOutcome::Kind::notCommitted) {
                // No stream, yet some of it was typed: the field is completed from the raw words
                // here, since another route would type the take again from its start.
                result.kind = StreamResult::Kind::failed;
                result.refused = check.refused();
            }
        } catch (...) {
            // What came before the failure is judged too; the field is then completed from the
            // raw words as usual.
            if (const auto pass = check.finish(); !pass.empty()) {
                engine->feed(pass);
            }
            result.kind = StreamResult::Kind::failed;
            result.refused = check.refused();
            result.outcome = engine->reconcile();
        }
        if (result.refused) {
            result.text = Support::Text::trimmed(socketText);
        }
        onMain([take, engine, result = std::move(result)](DictationCoordinator& self) {
            self.clearEngine(engine);
            if (result.refused) {
                self.deliverRefused(take, result.text);
                return;
            }
            const bool streams = self.deps_.transportOffers.streaming != nullptr;
            if (result.kind == StreamResult::Kind::noStream
                || (result.outcome.kind == DictationCore::ProgressiveInsertOutcome::Kind::notCommitted
                    && !(result.kind == StreamResult::Kind::ended && !result.text.empty()))) {
                if (streams) {
                    self.edgeRoute(take);
                } else {
                    self.blockingRoute(take);
                }
                return;
            }
            if (result.outcome.kind == DictationCore::ProgressiveInsertOutcome::Kind::notCommitted) {
                take->delivery.finalText = result.text;
                take->delivery.enhanced = true;
                take->timings.ttftMs = ttftMs(*take);
                self.deliver(take);
                return;
            }
            if (result.kind == StreamResult::Kind::ended) {
                take->enhancement.streamedText = result.text;
            }
            self.progressiveOutcome(take, result.outcome);
        });
    });
}

void DictationCoordinator::edgeRoute(std::shared_ptr<TakeFinish> take)
{
    take->enhancement.routeWord = EnhanceRoute::edge;
    auto engine = makeEngine(*take);
    auto streaming = deps_.transportOffers.streaming;
    deps_.executor->spawn([take, engine, streaming, clock = deps_.clock, onMain = onMain()](std::stop_token stop) {
        StreamResult result;
        std::string streamedText;
        // Nothing is typed until the sanity rule has seen enough of the answer.
        DictationCore::EnhanceSanityRule::StreamCheck check(take->transcription.replaced, take->context.mode.weight);
        const VoiceClient::StreamingEnhancing::DeltaHandler onDelta = [&](std::string_view piece) {
            streamedText += piece;
            const auto now = clock->monotonicNow();
            take->timings.firstChar->stamp(now);
            take->timings.firstToken->stamp(now);
            if (const auto pass = check.feed(DictationCore::DeliveryText::withoutControlCharacters(piece));
                !pass.empty()) {
                engine->feed(pass);
            }
        };
        try {
            result.text = streaming->enhanceStreaming(
                take->transcription.replaced, take->context.mode, *take->release.signals, onDelta, stop);
            result.kind = StreamResult::Kind::ended;
            if (const auto pass = check.finish(); !pass.empty()) {
                engine->feed(pass);
            }
            result.refused = check.refused();
            result.outcome = engine->finish();
        } catch (...) {
            // What came before the failure is judged too; the field is then completed from the
            // raw words as usual.
            if (const auto pass = check.finish(); !pass.empty()) {
                engine->feed(pass);
            }
            result.kind = StreamResult::Kind::failed;
            result.refused = check.refused();
            result.outcome = engine->reconcile();
        }
        if (result.refused && result.text.empty()) {
            result.text = Support::Text::trimmed(streamedText);
        }
        onMain([take, engine, result = std::move(result)](DictationCoordinator& self) {
            self.clearEngine(engine);
            if (result.refused) {
                self.deliverRefused(take, Support::Text::trimmed(result.text));
                return;
            }
            if (result.outcome.kind != DictationCore::ProgressiveInsertOutcome::Kind::notCommitted) {
                if (result.kind == StreamResult::Kind::ended) {
                    take->enhancement.streamedText = result.text;
                }
                self.progressiveOutcome(take, result.outcome);
                return;
            }
            auto& delivery = take->delivery;
            if (result.kind == StreamResult::Kind::ended && !result.text.empty()) {
                delivery.finalText = result.text;
                delivery.enhanced = true;
            } else {
                delivery.finalText = take->transcription.replaced;
                delivery.enhanced = false;
            }
            take->timings.ttftMs = ttftMs(*take);
            self.deliver(take);
        });
    });
}

void DictationCoordinator::blockingRoute(std::shared_ptr<TakeFinish> take)
{
    take->enhancement.routeWord = EnhanceRoute::blocking;
    take->timings.ttftMs = ttftMs(*take);
    deps_.executor->spawn([take, transport = deps_.transport, onMain = onMain()](std::stop_token stop) {
        const auto& replaced = take->transcription.replaced;
        const auto& mode = take->context.mode;
        std::string finalText = replaced;
        bool enhanced = false;
        std::optional<std::string> refused;
        try {
            auto result = transport->enhance(replaced, mode, *take->release.signals, stop);
            if (!Support::Text::trimmed(result.text).empty()) {
                if (DictationCore::EnhanceSanityRule::accepts(replaced, result.text, mode.weight)) {
                    finalText = std::move(result.text);
                    enhanced = true;
                } else {
                    refused = Support::Text::trimmed(result.text);
                }
            }
        } catch (...) {
            // A failed enhancement delivers the text as transcribed.
        }
        onMain([take, finalText = std::move(finalText), enhanced, refused = std::move(refused)](
                   DictationCoordinator& self) {
            if (refused) {
                self.deliverRefused(take, *refused);
                return;
            }
            take->delivery.finalText = finalText;
            take->delivery.enhanced = enhanced;
            self.deliver(take);
        });
    });
}

void DictationCoordinator::deliverRefused(std::shared_ptr<TakeFinish> take, std::string reply)
{
    // An answer that strays from the spoken words never reaches the field: the words go in as
    // spoken, and the user is offered the answer to take what they like from it.
    Support::Log::info("Corvelle dictation clean-up refused route={}", toString(take->enhancement.routeWord));
    if (!reply.empty()) {
        take->enhancement.refusedReply = std::move(reply);
    }
    take->delivery.finalText = take->transcription.replaced;
    take->delivery.enhanced = false;
    take->timings.ttftMs = ttftMs(*take);
    deliver(std::move(take));
}

void DictationCoordinator::progressiveOutcome(
    std::shared_ptr<TakeFinish> take, DictationCore::ProgressiveInsertOutcome outcome)
{
    using Kind = DictationCore::ProgressiveInsertOutcome::Kind;
    if (outcome.privateField) {
        foundPasswordField(*take);
    }
    auto& delivery = take->delivery;
    delivery.progressive = outcome;
    delivery.enhanced = true;
    delivery.lineBreaksAsSpaces = outcome.lineBreaksAsSpaces;
    delivery.missingCharacter = outcome.missingCharacter;
    switch (outcome.kind) {
    case Kind::completed:
        delivery.typedInFull = true;
        break;
    case Kind::reconciled:
        Support::Log::info("Corvelle progressive reconciled degraded={}", outcome.degraded ? "y" : "n");
        delivery.typedInFull = true;
        break;
    case Kind::focusLost: {
        using Reason = DictationCore::TypingStop::Reason;
        const auto& stopped = outcome.stopped;
        Support::Log::info("Corvelle progressive stopped: {}",
            whyTypingStopped(stopped, take->context.privacy->answered().value_or(true)));
        delivery.typedInFull = false;
        delivery.typingStop = stopped;
        // The take is the whole answer, not just the part that reached the field.
        auto split = splitTyped(take->enhancement.streamedText, outcome.text, take->transcription.replaced);
        if (split.rest && stopped.reason == Reason::untypableCharacter) {
            // Keys went in up to the character the window refused: the rest begins there.
            if (const auto at = split.rest->find(stopped.character); at != std::string::npos) {
                split.rest = split.rest->substr(at);
            }
        }
        delivery.untypedRest = std::move(split.rest);
        delivery.finalText = std::move(split.whole);
        take->timings.ttftMs = ttftMs(*take);
        deliver(std::move(take));
        return;
    }
    case Kind::aborted: {
        // A newer press stopped the typing: the whole answer is saved, and what did not reach
        // the field is offered.
        auto split = splitTyped(take->enhancement.streamedText, outcome.text, take->transcription.replaced);
        if (!outcome.text.empty() || split.rest) {
            saveTake(*take, split.whole);
        }
        if (split.rest && !take->privateAfterAll) {
            keepText(*split.rest, KeptText::restOfTake);
        }
        writeTakeEvent(take->pathWord(), take->release.voiced, false);
        take->finished();
        return;
    }
    case Kind::notCommitted:
        return;
    }
    delivery.finalText = outcome.text;
    take->timings.ttftMs = ttftMs(*take);
    deliver(std::move(take));
}

void DictationCoordinator::deliver(std::shared_ptr<TakeFinish> take)
{
    auto& delivery = take->delivery;
    auto& timings = take->timings;
    const auto now = deps_.clock->monotonicNow();
    timings.enhanceMs = timings.enhancementStart ? wholeMs(now - *timings.enhancementStart) : 0;
    if (!isCurrent(*take)) {
        // A newer take owns the field: nothing more is typed, but no word of this one is lost.
        // Typed text is saved whole and its untyped rest offered; text not typed at all is saved
        // and offered.
        if (delivery.progressive) {
            if (!delivery.finalText.empty()) {
                saveTake(*take, delivery.finalText);
            }
            if (delivery.untypedRest && !take->privateAfterAll) {
                keepText(*delivery.untypedRest, KeptText::restOfTake);
            }
        } else if (!Support::Text::trimmed(delivery.finalText).empty()) {
            saveTake(*take, delivery.finalText);
            keepText(delivery.finalText, KeptText::superseded);
        }
        writeTakeEvent(take->pathWord(), take->release.voiced, false);
        take->finished();
        return;
    }
    if (!delivery.progressive) {
        // Model output and transcripts alike reach the field without stray control characters.
        delivery.finalText = DictationCore::DeliveryText::withoutControlCharacters(delivery.finalText);
    }
    if (take->context.privacy->knownOrdinary()) {
        noteLastDictation(delivery.finalText, take->context.generation);
    }
    timings.insertionStart = deps_.clock->monotonicNow();
    if (timings.releaseInstant) {
        timings.deliveryInstant = deps_.now();
    }
    if (delivery.progressive) {
        const auto after = deps_.clock->monotonicNow();
        timings.insertMs = wholeMs(after - timings.insertionStart);
        timings.totalMs = wholeMs(deps_.clock->monotonicNow() - timings.transcriptionStart);
        auto outcome = DictationCore::InsertionOutcome::inserted(take->context.bundleID);
        delivered(std::move(take), std::move(outcome));
        return;
    }
    auto onLateFailure = [onMain = onMain(), text = delivery.finalText] {
        onMain([text](DictationCoordinator& self) { self.offerPasteRecovery(text); });
    };
    deps_.executor->spawn([take, inserter = deps_.inserter, clock = deps_.clock, onMain = onMain(),
                              onLateFailure = std::move(onLateFailure)](std::stop_token) {
        // What the take leaves behind follows what its field is: that is known before a key goes.
        take->context.privacy->wait();
        auto outcome = inserter->insert(take->delivery.finalText, onLateFailure);
        const auto shown = clock->monotonicNow();
        const auto insertMs = wholeMs(shown - take->timings.insertionStart);
        const auto totalMs = wholeMs(shown - take->timings.transcriptionStart);
        onMain([take, outcome = std::move(outcome), insertMs, totalMs, shown](DictationCoordinator& self) {
            take->timings.insertMs = insertMs;
            take->timings.totalMs = totalMs;
            if (outcome.kind == DictationCore::InsertionOutcome::Kind::inserted) {
                take->timings.shownAt = shown;
            }
            self.delivered(take, outcome);
        });
    });
}

void DictationCoordinator::delivered(std::shared_ptr<TakeFinish> take, DictationCore::InsertionOutcome outcome)
{
    using Kind = DictationCore::InsertionOutcome::Kind;
    const auto& delivery = take->delivery;
    logTiming(*take);
    lastDestination_ = outcome;
    const bool current = isCurrent(*take);
    const auto& privacy = *take->context.privacy;
    if (outcome.privateField) {
        foundPasswordField(*take);
    }
    if (!delivery.progressive && privacy.knownOrdinary()) {
        // Its field was known to be an ordinary one only after the words came.
        noteLastDictation(delivery.finalText, take->context.generation);
    }
    if (privacy.fieldUnknown() && (outcome.kind == Kind::pasteFailed || outcome.kind == Kind::routedToNotepad)) {
        // Nothing typed into a field that may take a password: no panel shows the words, nothing
        // keeps them, and the user is told why.
        Support::Log::info("Corvelle dictation dropped: the field could not be known");
        endUnshownTake(std::move(take), deps_.onUnknownFieldDropped);
        return;
    }
    if (take->privateAfterAll && outcome.kind != Kind::inserted) {
        // Typing into the password field stopped (or never began): the field holds what it got,
        // and no panel offers the rest.
        Support::Log::info("Corvelle dictation stopped in a password field: nothing shown");
        endUnshownTake(std::move(take), deps_.onPasswordTakeStopped);
        return;
    }
    if (outcome.kind == Kind::inserted && outcome.appTarget) {
        // Where the text went, which is not always the application in front at the press.
        take->landedIn = outcome.appTarget;
    }
    // Every delivered take is saved, wherever its text went: the library is where it can be
    // found again when the field, the clipboard or the notice is gone.
    saveTake(*take, delivery.finalText);
    switch (outcome.kind) {
    case Kind::inserted: {
        const bool partlyTyped = delivery.progressive && (!delivery.typedInFull || delivery.missingCharacter);
        // The watcher reads the field back to learn corrections: never a private one.
        if (!partlyTyped && deps_.onInserted && privacy.knownOrdinary()) {
            deps_.onInserted(delivery.finalText);
        }
        if (take->privateAfterAll) {
            // A password's words wait in no panel; only a stop part-way is told.
            if (delivery.untypedRest && deps_.onPasswordTakeStopped) {
                deps_.onPasswordTakeStopped();
            }
        } else if (delivery.lineBreaksAsSpaces || outcome.lineBreaksAsSpaces) {
            // The field got the text on one line (a Return would have run or sent something):
            // the take's own text, line breaks and all, waits for the user.
            keepText(delivery.finalText, KeptText::lineBreaks);
        } else if (delivery.untypedRest) {
            // Typing stopped part-way (the focus moved, the window refused a character, or the
            // field would take no more keys): the rest of the answer is offered again, under the
            // reason, instead of being lost.
            using Reason = DictationCore::TypingStop::Reason;
            const auto& stopped = delivery.typingStop;
            if (stopped.reason == Reason::untypableCharacter && deps_.onUntypableCharacter) {
                deps_.onUntypableCharacter(*delivery.untypedRest, stopped.character);
            } else {
                keepText(*delivery.untypedRest,
                    stopped.reason == Reason::screenful ? KeptText::screenful : KeptText::focusMoved);
            }
        } else if (delivery.missingCharacter && deps_.onUntypableCharacter) {
            // Every key went, and the field read back lacks one of the characters: the take waits
            // in the panel, the character named (nothing more is typed).
            Support::Log::info("Corvelle progressive read back: a character typed is not in the field");
            deps_.onUntypableCharacter(delivery.finalText, *delivery.missingCharacter);
        } else if (take->enhancement.refusedReply && !take->context.privacy->answered().value_or(false)) {
            // The words went in as spoken; the clean-up's reply waits beside them.
            keepText(*take->enhancement.refusedReply, KeptText::refusedCleanup);
        } else if (outcome.unconfirmed) {
            // Every key went to the take's own window, which has nothing to read back: the take
            // is in the library and in "Copy last dictation", and no panel says it failed.
            Support::Log::info("Corvelle dictation typed into its window unconfirmed, no panel");
        }
        post(AppCore::AppEvent::insertionCompleted());
        if (deps_.onActiveMode) {
            deps_.onActiveMode(std::nullopt);
        }
        settleThenIdle(std::move(take));
        return;
    }
    case Kind::routedToNotepad:
        if (current && deps_.onActiveMode) {
            deps_.onActiveMode(std::nullopt);
        }
        if (take->context.privacy->answered().value_or(false) && deps_.onPasteRecovery) {
            // The notepad keeps what it is given in the library: a password waits in the
            // recovery panel instead, which keeps nothing.
            deps_.onPasteRecovery(delivery.finalText);
        } else if (deps_.onNotepadText) {
            deps_.onNotepadText(delivery.finalText);
        }
        if (!current) {
            break;
        }
        post(AppCore::AppEvent::insertionCompleted());
        settleThenIdle(std::move(take));
        return;
    case Kind::pasteFailed:
        if (current && deps_.onActiveMode) {
            deps_.onActiveMode(std::nullopt);
        }
        if (outcome.untypableCharacter && deps_.onUntypableCharacter) {
            deps_.onUntypableCharacter(delivery.finalText, *outcome.untypableCharacter);
        } else if (outcome.focusMoved && deps_.onKeptText) {
            // Typing began and stopped when the user moved on: the whole take waits, said so.
            keepText(delivery.finalText, KeptText::focusMoved);
        } else if (deps_.onPasteRecovery) {
            deps_.onPasteRecovery(delivery.finalText);
        } else if (deps_.onNotepadText) {
            deps_.onNotepadText(delivery.finalText);
        }
        if (current) {
            post(AppCore::AppEvent::returnedToIdle());
        }
        break;
    }
    writeTakeEvent(take->pathWord(), take->release.voiced, false);
    take->finished();
}

void DictationCoordinator::endUnshownTake(std::shared_ptr<TakeFinish> take, const std::function<void()>& tell)
{
    const bool current = isCurrent(*take);
    if (current && deps_.onActiveMode) {
        deps_.onActiveMode(std::nullopt);
    }
    if (tell) {
        tell();
    }
    if (current) {
        post(AppCore::AppEvent::returnedToIdle());
    }
    writeTakeEvent(take->pathWord(), take->release.voiced, false);
    take->finished();
}

void DictationCoordinator::keepText(const std::string& text, KeptText why)
{
    if (deps_.onKeptText) {
        deps_.onKeptText(text, why);
    } else if (deps_.onPasteRecovery) {
        deps_.onPasteRecovery(text);
    }
}

void DictationCoordinator::settleThenIdle(std::shared_ptr<TakeFinish> take)
{
    // `then` runs only while the coordinator lives, so `this` is valid in it.
    sleepThen(deps_.settleDelaySeconds, [this, take] {
        if (isCurrent(*take)) {
            post(AppCore::AppEvent::returnedToIdle());
        }
        writeTakeEvent(take->pathWord(), take->release.voiced, false);
        take->finished();
    });
}

void DictationCoordinator::saveTake(TakeFinish& take, const std::string& transcript)
{
    if (!deps_.recordings) {
        return;
    }
    const bool enhancementRan = take.timings.enhancementStart.has_value();
    const bool enhanced = take.delivery.enhanced;
    // A take saved more than once (its audio first, its text later) keeps one row and its date.
    if (!take.record.createdAt) {
        take.record.createdAt = deps_.clock->now();
    }
    // A take with its text no longer needs its kept audio: the file goes once the record that
    // holds the text is in the store.
    const bool hasText = !Support::Text::trimmed(transcript).empty();
    take.textSaved = take.textSaved || hasText;
    std::function<void()> after;
    if (hasText && take.record.audioRef && deps_.takeAudio) {
        after = [takeAudio = deps_.takeAudio, audioRef = *take.record.audioRef] { takeAudio->discard(audioRef); };
        take.record.audioRef.reset();
    }
    saveRecording(
        AppCore::Recording {
            .id = take.record.recordingID,
            .kind = AppCore::Recording::Kind::dictation,
            .audioRef = take.record.audioRef,
            .transcript = transcript,
            .rawTranscript = enhanced ? std::optional<std::string>(take.transcription.replaced) : std::nullopt,
            .durationSeconds = take.release.durationSeconds,
            .createdAt = *take.record.createdAt,
            .appTarget = take.landedIn ? take.landedIn : take.context.bundleID,
            // A take whose clean-up was refused still went through its mode: the row keeps it.
            .modeUsed = !enhancementRan || enhanced || take.enhancement.refusedReply
                ? std::optional<std::string>(take.context.mode.name)
                : std::nullopt,
            .updatedAt = deps_.clock->now(),
        },
        savableTake(take), std::move(after));
}

std::function<bool()> DictationCoordinator::savableTake(const TakeFinish& take)
{
    return [privacy = take.context.privacy] { return !privacy->wait(); };
}

void DictationCoordinator::saveRecording(
    AppCore::Recording recording, std::function<bool()> before, std::function<void()> after)
{
    // Saves run one after another, in the order they were asked for, so a later save of the same
    // take never loses to an earlier one; waiting on the latest waits on them all.
    // A store that fails a save (another program holding the database longer than its busy
    // timeout, most often) is asked again after a pause, so that a passing lock costs no take.
    lastSave_
        = deps_.executor->spawn([store = deps_.recordings, sleeper = deps_.sleeper, recording = std::move(recording),
                                    before = std::move(before), after = std::move(after), previous = lastSave_,
                                    onMain = onMain()](std::stop_token stop) {
              previous.wait();
              if (before && !before()) {
                  return;
              }
              for (std::size_t attempt = 0;; ++attempt) {
                  std::string failure;
                  try {
                      store->saveRecording(recording);
                      if (after) {
                          after();
                      }
                      return;
                  } catch (const std::exception& e) {
                      failure = e.what();
                  } catch (...) {
                      failure = "unknown error";
                  }
                  if (attempt == 0) {
                      // Told at once, not after the last try: the user may be about to move on.
                      onMain([text = recording.transcript](DictationCoordinator& self) {
                          if (!Support::Text::trimmed(text).empty()) {
                              self.keepText(text, KeptText::notSaved);
                          }
                          if (self.deps_.onSaveFailed) {
                              self.deps_.onSaveFailed(text);
                          }
                      });
                  }
                  if (attempt == std::size(saveRetryPauses)) {
                      Support::Log::error("Corvelle: recording save failed: {}", failure);
                      return;
                  }
                  sleeper->sleep(saveRetryPauses[attempt], stop);
              }
          });
}

void DictationCoordinator::logTiming(TakeFinish& take)
{
    const auto& timings = take.timings;
    const auto route = take.enhancement.routeWord;
    const auto settleMs = static_cast<std::int64_t>(take.transcription.settleSeconds * 1000);
    const bool enhanced = take.delivery.enhanced && asksModel(route);
    Support::Log::info(
        fmt::format("Corvelle dictation timing settle={}ms enhance={}ms insert={}ms total={}ms path={} enhanced={}",
            settleMs, timings.enhanceMs, timings.insertMs, timings.totalMs, take.pathWord(), enhanced ? "y" : "n"));
    const std::int64_t readyMs = deps_.streamReadyMs ? deps_.streamReadyMs() : 0;
    // The first character the user could see: a take inserted whole shows at the insert's end,
    // a streamed one with its first piece.
    const auto firstChar = timings.shownAt.value_or(timings.firstChar->at().value_or(timings.insertionStart));
    const auto firstCharMs = wholeMs(firstChar - timings.transcriptionStart);
    const auto doneMs = wholeMs(deps_.clock->monotonicNow() - timings.transcriptionStart);
    Support::Log::info(fmt::format("Corvelle dictation xray press_to_ready={}ms release_to_first_char={}ms "
                                   "enhance_ttft={}ms release_to_done={}ms path={} enhance_route={} fallback={}",
        readyMs, firstCharMs, timings.ttftMs, doneMs, take.pathWord(), toString(route),
        take.transcription.fallback ? 1 : 0));
    const auto& latencySample = take.release.latencySample;
    if (timings.releaseInstant && timings.deliveryInstant && latencySample) {
        const auto ms = std::max<std::int64_t>(0, wholeMs(*timings.deliveryInstant - *timings.releaseInstant));
        const std::string kind = take.context.mode.weight == AppCore::ModeWeight::raw ? "verbatim" : "enhanced";
        const std::string sampleRoute = take.enhancement.trivial ? "trivial"
            : route == EnhanceRoute::skip                        ? take.transcription.pathLabel
                                                                 : std::string(toString(route));
        latencySample(ms, kind, sampleRoute);
    }
}

} // namespace DictationCoordinator
