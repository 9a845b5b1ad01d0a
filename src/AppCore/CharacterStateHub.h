#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "AppCore/CharacterState.h"
#include "Support/Date.h"
#include "Support/Observable.h"

namespace AppCore {

// The six sources that claim the ghost's state.
enum class ClaimSource {
    dictation,
    call,
    mute,
    social,
    sleepSchedule,
    idle,
};

std::string toString(ClaimSource source);
std::optional<ClaimSource> claimSourceFromString(std::string_view text);

// The idle claim.
enum class IdleRung {
    soft,
    nap,
};

std::string toString(IdleRung rung);
std::optional<IdleRung> idleRungFromString(std::string_view text);

template <class E> std::optional<E> fromString(std::string_view text);
template <> inline std::optional<ClaimSource> fromString<ClaimSource>(std::string_view text)
{
    return claimSourceFromString(text);
}
template <> inline std::optional<IdleRung> fromString<IdleRung>(std::string_view text)
{
    return idleRungFromString(text);
}

// A short greeting take played by the hub.
struct SocialTake {
    struct LongAbsence {
        double hours = 0; // hours since the user was last seen
        bool operator==(const LongAbsence&) const = default;
    };
    struct WakeWave {
        bool operator==(const WakeWave&) const = default;
    };
    struct MeetingEnd {
        bool operator==(const MeetingEnd&) const = default;
    };

    using Value = std::variant<LongAbsence, WakeWave, MeetingEnd>;

    static SocialTake longAbsence(double hours) { return { LongAbsence { hours } }; }
    static SocialTake wakeWave() { return { WakeWave {} }; }
    static SocialTake meetingEnd() { return { MeetingEnd {} }; }

    Value value;

    bool operator==(const SocialTake&) const = default;
};

// Merges the claims of dictation, call, mute, greetings, the sleep schedule and idleness into
// one state by fixed precedence, and forwards it downstream only when it changes.
//
// Not safe for concurrent use: every call comes from the main thread. Receivers are called
// synchronously, inside the operation that caused the change, in the order of `downstreams`.
// The hub has no timer: a social hold and the grace after work take effect at the next
// recomputation, which the callers' ticks bring about.
class CharacterStateHub : public CharacterRendering {
public:
    using Clock = std::function<Support::Date()>;

    static constexpr double longAbsenceHoldSeconds = 3.0;
    static constexpr double socialHoldSeconds = 2.5;
    static constexpr double bigWakeAbsenceHours = 168;
    static constexpr double sleepGraceAfterWorkSeconds = 10;

    // Forwards nothing. Throws std::invalid_argument when `now` is empty or a receiver is null.
    CharacterStateHub(std::vector<std::shared_ptr<CharacterRendering>> downstreams, Clock now);

    CharacterStateHub(const CharacterStateHub&) = delete;
    CharacterStateHub& operator=(const CharacterStateHub&) = delete;

    // The states forwarded; its current value starts as the initial `peeking` state. A new
    // subscriber is handed the current value at once, then every state forwarded, each time
    // it is forwarded (the hub itself decides what counts as a change). Only the hub sets it.
    Support::Observable<CharacterState>& publisher() { return subject_; }

    // The dictation claim: stores the state and recomputes.
    void render(const CharacterState& state) override;
    // Passes the trigger to every receiver, in order, unless muted (then it is dropped).
    void fire(const CharacterTrigger& trigger) override;

    // Adds a receiver; once a state has been forwarded, renders the current state into it at
    // once. Throws std::invalid_argument for a null receiver.
    void attach(std::shared_ptr<CharacterRendering> receiver);

    // Every setter stores its claim, even an unchanged one, and recomputes.
    void setCallActive(bool on);
    void setMuted(bool on);
    void setSleeping(bool on);
    void setIdleRung(std::optional<IdleRung> rung);
    void refresh();

    // Plays a greeting take with a short hold during which the ghost shows `peeking`. While
    // muted only the hold is set; during a call or a working take nothing happens.
    void playSocial(const SocialTake& take);

    // Fires take "stretch" when not muted and resting; sets no hold and does not recompute.
    void stretch();

    const std::vector<std::shared_ptr<CharacterRendering>>& downstreams() const { return downstreams_; }
    const CharacterState& resolved() const { return resolved_; }
    bool mutedOn() const { return mutedOn_; }
    bool callOn() const { return callOn_; }
    const CharacterState& base() const { return base_; }
    std::optional<Support::Date> socialUntil() const { return socialUntil_; }
    bool sleepOn() const { return sleepOn_; }
    std::optional<IdleRung> idleRung() const { return idleRung_; }
    std::optional<Support::Date> lastWorkEndedAt() const { return lastWorkEndedAt_; }
    bool workWasActive() const { return workWasActive_; }
    std::optional<CharacterState> lastForwarded() const { return lastForwarded_; }

private:
    bool isWorking() const;
    void recompute();
    CharacterState resolve(Support::Date now) const;
    void forward(const CharacterState& state);
    void fireAtDownstreams(const CharacterTrigger& trigger);

    std::vector<std::shared_ptr<CharacterRendering>> downstreams_;
    Clock now_;
    Support::Observable<CharacterState> subject_;
    CharacterState resolved_;
    bool mutedOn_ = false;
    bool callOn_ = false;
    CharacterState base_;
    std::optional<Support::Date> socialUntil_;
    bool sleepOn_ = false;
    std::optional<IdleRung> idleRung_;
    std::optional<Support::Date> lastWorkEndedAt_;
    bool workWasActive_ = false;
    std::optional<CharacterState> lastForwarded_;
};

} // namespace AppCore

template <> struct std::hash<AppCore::ClaimSource> {
    std::size_t operator()(AppCore::ClaimSource source) const noexcept
    {
        return std::hash<std::string> {}(AppCore::toString(source));
    }
};

template <> struct std::hash<AppCore::IdleRung> {
    std::size_t operator()(AppCore::IdleRung rung) const noexcept
    {
        return std::hash<std::string> {}(AppCore::toString(rung));
    }
};
