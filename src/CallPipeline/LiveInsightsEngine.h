#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "CallPipeline/LiveNote.h"
#include "CallPipeline/LiveTranscript.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"
#include "Support/Observable.h"
#include "Support/Subscription.h"

namespace CallPipeline {

// Keeps a call's running meeting notes and whether a question waits for the user: every so often
// (three new final changes and 30 seconds since the last run, or at once through `runNow`) it
// sends the model the notes so far with the part of the transcript it has not seen yet, and
// publishes the parsed reply.
//
// Lives on the UI thread: every member is called there. The model callback blocks and runs on
// the executor with a stop token; its reply is posted back to the main queue holding the engine
// weakly, and applied only when its run was not cancelled and no reset came since. One run at a
// time: a trigger while a run is in flight only marks a run as pending, which starts as soon as
// the reply in flight has been handled (applied, discarded or empty), with every character not
// sent yet (still at most the last 4000); so replies are applied in run order and each run
// builds on the note of the one before.
class LiveInsightsEngine : public std::enable_shared_from_this<LiveInsightsEngine> {
public:
    // The prompt in, the model's reply text out, or none when no reply could be had.
    using Summarize = std::function<std::optional<std::string>(const std::string& prompt, std::stop_token stop)>;

    static constexpr std::int64_t finalsPerRun = 3;
    static constexpr auto runInterval = std::chrono::seconds(30);
    static constexpr std::size_t excerptLimit = 4000;

    // The instructions that open every prompt.
    static const std::string instructions;

    // Subscribes to the transcript's deltas; `initialNoteText` seeds the notes (the application
    // passes "").
    static std::shared_ptr<LiveInsightsEngine> create(std::shared_ptr<LiveTranscript> transcript, Summarize summarize,
        std::shared_ptr<Support::Clock> clock, std::shared_ptr<Support::MainQueue> mainQueue,
        std::shared_ptr<Support::Executor> executor, std::string_view initialNoteText = "");
    ~LiveInsightsEngine();
    LiveInsightsEngine(const LiveInsightsEngine&) = delete;
    LiveInsightsEngine& operator=(const LiveInsightsEngine&) = delete;

    // A run now, without the gate (the note-now action); pending while one is in flight.
    void runNow();
    // Drops the notes and the flag, cancels the run in flight and forgets a pending one.
    void reset();

    // The current notes.
    Support::Observable<LiveNote>& note() { return note_; }
    // Whether the last applied reply said a question waits for the user; notifies on every
    // applied reply, also when the value stays.
    Support::Observable<bool>& openQuestion() { return openQuestion_; }
    // The text `note` was parsed from, trimmed; "" when there is none.
    const std::string& noteText() const { return noteText_; }
    // Goes up each time `openQuestion` turns from false to true.
    std::int64_t openQuestionToken() const { return openQuestionToken_; }
    bool isRunning() const { return inFlight_; }

    // The whole text sent to the model.
    static std::string prompt(std::string_view noteText, std::string_view excerpt);
    // The reply without its open-question lines, and whether one of them said "yes".
    struct SplitReply {
        std::string noteText;
        bool openQuestion = false;
        bool operator==(const SplitReply&) const = default;
    };
    static SplitReply splitReply(std::string_view reply);

private:
    struct Private { };

public:
    LiveInsightsEngine(Private, std::shared_ptr<LiveTranscript> transcript, Summarize summarize,
        std::shared_ptr<Support::Clock> clock, std::shared_ptr<Support::MainQueue> mainQueue,
        std::shared_ptr<Support::Executor> executor, std::string_view initialNoteText);

private:
    void onDelta(const TranscriptDelta& delta);
    void startRun();
    void handleReply(std::uint64_t run, std::uint64_t generation, const std::optional<std::string>& reply);
    void apply(const std::string& reply);

    const std::shared_ptr<LiveTranscript> transcript_;
    const Summarize summarize_;
    const std::shared_ptr<Support::Clock> clock_;
    const std::shared_ptr<Support::MainQueue> mainQueue_;
    const std::shared_ptr<Support::Executor> executor_;

    Support::Observable<LiveNote> note_;
    std::string noteText_;
    Support::Observable<bool> openQuestion_ { false, Support::NotifyPolicy::always };
    std::int64_t openQuestionToken_ = 0;
    std::int64_t newFinals_ = 0;
    Support::Clock::Instant lastRunAt_;
    std::size_t consumedWovenCount_ = 0;
    // The last line of the previous run, and the characters of the rendered text before it.
    std::size_t tailLine_ = 0;
    std::size_t clustersBeforeTailLine_ = 0;
    Support::TaskHandle runTask_;
    std::uint64_t runCounter_ = 0;
    bool inFlight_ = false;
    bool pending_ = false;
    std::uint64_t resetGeneration_ = 0;
    Support::Subscription subscription_;
};

} // namespace CallPipeline
