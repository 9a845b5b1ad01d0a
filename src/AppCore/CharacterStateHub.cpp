#include "AppCore/CharacterStateHub.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace AppCore {

namespace {

constexpr std::array<const char*, 6> claimSourceTexts { "dictation", "call", "mute", "social", "sleepSchedule",
    "idle" };
constexpr std::array<ClaimSource, 6> allClaimSources {
    ClaimSource::dictation,
    ClaimSource::call,
    ClaimSource::mute,
    ClaimSource::social,
    ClaimSource::sleepSchedule,
    ClaimSource::idle,
};

const CharacterState restingState { Activity::peeking, Mood::neutral, 0, 0 };

} // namespace

std::string toString(ClaimSource source)
{
    return claimSourceTexts.at(static_cast<std::size_t>(source));
}

std::optional<ClaimSource> claimSourceFromString(std::string_view text)
{
    for (std::size_t i = 0; i < claimSourceTexts.size(); ++i)
        if (text == claimSourceTexts[i])
            return allClaimSources[i];
    return std::nullopt;
}

std::string toString(IdleRung rung)
{
    return rung == IdleRung::soft ? "soft" : "nap";
}

std::optional<IdleRung> idleRungFromString(std::string_view text)
{
    if (text == "soft")
        return IdleRung::soft;
    if (text == "nap")
        return IdleRung::nap;
    return std::nullopt;
}

CharacterStateHub::CharacterStateHub(std::vector<std::shared_ptr<CharacterRendering>> downstreams, Clock now)
    : downstreams_(std::move(downstreams))
    , now_(std::move(now))
    // Every forward is published, even one equal to the initial value: the hub's own
    // comparison with the state last forwarded is the only change filter.
    , subject_(restingState, Support::NotifyPolicy::always)
    , resolved_(restingState)
    , base_(restingState)
{
    if (!now_)
        throw std::invalid_argument("CharacterStateHub needs a clock");
    for (const auto& receiver : downstreams_)
        if (!receiver)
            throw std::invalid_argument("CharacterStateHub receiver is null");
}

void CharacterStateHub::render(const CharacterState& state)
{
    base_ = state;
    recompute();
}

void CharacterStateHub::fire(const CharacterTrigger& trigger)
{
    if (mutedOn_)
        return;
    fireAtDownstreams(trigger);
}

void CharacterStateHub::attach(std::shared_ptr<CharacterRendering> receiver)
{
    if (!receiver)
        throw std::invalid_argument("CharacterStateHub receiver is null");
    downstreams_.push_back(receiver);
    if (lastForwarded_)
        receiver->render(resolved_);
}

void CharacterStateHub::setCallActive(bool on)
{
    // A call supersedes a stale error prompt: it would otherwise outrank the recording look.
    if (on && base_.activity == Activity::needsYou)
        base_ = restingState;
    callOn_ = on;
    recompute();
}

void CharacterStateHub::setMuted(bool on)
{
    mutedOn_ = on;
    recompute();
}

void CharacterStateHub::setSleeping(bool on)
{
    sleepOn_ = on;
    recompute();
}

void CharacterStateHub::setIdleRung(std::optional<IdleRung> rung)
{
    idleRung_ = rung;
    recompute();
}

void CharacterStateHub::refresh()
{
    recompute();
}

void CharacterStateHub::playSocial(const SocialTake& take)
{
    const auto* longAbsence = std::get_if<SocialTake::LongAbsence>(&take.value);
    const double hold = longAbsence ? longAbsenceHoldSeconds : socialHoldSeconds;

    if (mutedOn_) {
        // Keep the hold so that releasing the mute still shows the greeting look; the
        // published state stays muted until then.
        socialUntil_ = now_().addingSeconds(hold);
        return;
    }
    if (callOn_ || !isResting(base_.activity))
        return;

    socialUntil_ = now_().addingSeconds(hold);
    std::string name;
    if (longAbsence)
        name = longAbsence->hours < bigWakeAbsenceHours ? "happyWake" : "bigHappyWake";
    else if (std::holds_alternative<SocialTake::WakeWave>(take.value))
        name = "wave";
    else
        name = "sigh";
    fireAtDownstreams(CharacterTrigger::take(std::move(name)));
    recompute();
}

void CharacterStateHub::stretch()
{
    if (mutedOn_ || isWorking())
        return;
    fireAtDownstreams(CharacterTrigger::take("stretch"));
}

bool CharacterStateHub::isWorking() const
{
    return callOn_ || !isResting(base_.activity);
}

void CharacterStateHub::recompute()
{
    // One reading of the clock, so the hold, the work stamp and the grace agree.
    const Support::Date now = now_();
    if (socialUntil_ && now >= *socialUntil_)
        socialUntil_.reset();

    if (isWorking()) {
        workWasActive_ = true;
    } else if (workWasActive_) {
        lastWorkEndedAt_ = now;
        workWasActive_ = false;
    }

    forward(resolve(now));
}

CharacterState CharacterStateHub::resolve(Support::Date now) const
{
    if (mutedOn_)
        return CharacterState(Activity::muted, Mood::neutral, 0, 0);
    if (!isResting(base_.activity))
        return base_;

    CharacterState state = base_;
    const bool graceOver = !lastWorkEndedAt_ || now >= lastWorkEndedAt_->addingSeconds(sleepGraceAfterWorkSeconds);
    if (callOn_)
        state.activity = Activity::recording;
    else if (socialUntil_)
        state.activity = Activity::peeking;
    else if (sleepOn_ && graceOver)
        state.activity = Activity::sleeping;
    else if (idleRung_ == IdleRung::soft)
        state.activity = Activity::idleSoft;
    else if (idleRung_ == IdleRung::nap)
        state.activity = Activity::napping;
    return state;
}

void CharacterStateHub::forward(const CharacterState& state)
{
    resolved_ = state;
    if (lastForwarded_ && *lastForwarded_ == state)
        return;
    lastForwarded_ = state;
    // A copy, so a receiver that attaches another one while being served does not
    // invalidate the iteration.
    const auto receivers = downstreams_;
    for (const auto& receiver : receivers)
        receiver->render(state);
    subject_.set(state);
}

void CharacterStateHub::fireAtDownstreams(const CharacterTrigger& trigger)
{
    const auto receivers = downstreams_;
    for (const auto& receiver : receivers)
        receiver->fire(trigger);
}

} // namespace AppCore
