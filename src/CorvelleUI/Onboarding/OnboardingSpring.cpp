#include "CorvelleUI/Onboarding/OnboardingSpring.h"

#include <algorithm>
#include <cmath>

namespace CorvelleUI {

// The clock's frames: an animation without an end, run by the same clock as the window's own
// animations, so the spring moves on the frames the window draws.
class OnboardingSpring::Frames final : public QAbstractAnimation {
public:
    explicit Frames(OnboardingSpring& owner)
        : QAbstractAnimation(&owner)
        , owner_(owner)
    {
    }
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int milliseconds) override { owner_.frameAt(milliseconds); }

private:
    OnboardingSpring& owner_;
};

OnboardingSpring::OnboardingSpring(QObject* parent)
    : QObject(parent)
    , frames_(new Frames(*this))
{
}

OnboardingSpring::~OnboardingSpring() = default;

void OnboardingSpring::setTarget(double target)
{
    if (target == target_ && (complete_ || spring_.value == target)) {
        return;
    }
    target_ = target;
    Q_EMIT targetChanged();
    if (!complete_ || reduced_) {
        jumpToTarget();
        return;
    }
    setRunning(!framesHeld_);
}

void OnboardingSpring::setResponse(double response)
{
    // A response of zero or less would be an infinitely stiff spring: the shortest one instead.
    response = std::max(response, 0.01);
    if (response == response_) {
        return;
    }
    response_ = response;
    parameters_ = OnboardingEffects::springParameters(response_, dampingFraction_);
    Q_EMIT parametersChanged();
}

void OnboardingSpring::setDampingFraction(double fraction)
{
    fraction = std::max(fraction, 0.0);
    if (fraction == dampingFraction_) {
        return;
    }
    dampingFraction_ = fraction;
    parameters_ = OnboardingEffects::springParameters(response_, dampingFraction_);
    Q_EMIT parametersChanged();
}

void OnboardingSpring::setReduced(bool reduced)
{
    if (reduced == reduced_) {
        return;
    }
    reduced_ = reduced;
    Q_EMIT reducedChanged();
    if (reduced_) {
        jumpToTarget();
    }
}

void OnboardingSpring::advance(double seconds)
{
    if (!(seconds > 0) || reduced_) {
        return;
    }
    const double before = spring_.value;
    seconds = std::min(seconds, longestFrameSeconds);
    const int steps = static_cast<int>(std::ceil(seconds / maximumStepSeconds));
    const double step = seconds / steps;
    for (int i = 0; i < steps && !(spring_.isSettled() && spring_.lastTarget == target_); ++i) {
        OnboardingEffects::stepSpring(spring_, target_, parameters_, step);
    }
    if (spring_.isSettled()) {
        spring_ = CharacterKit::Spring(target_);
        setRunning(false);
    }
    if (spring_.value != before) {
        Q_EMIT valueChanged();
    }
}

void OnboardingSpring::holdFrames()
{
    framesHeld_ = true;
    setRunning(false);
}

void OnboardingSpring::componentComplete()
{
    complete_ = true;
}

void OnboardingSpring::jumpToTarget()
{
    const bool moved = spring_.value != target_;
    spring_ = CharacterKit::Spring(target_);
    setRunning(false);
    if (moved) {
        Q_EMIT valueChanged();
    }
}

void OnboardingSpring::setRunning(bool running)
{
    if (running == running_) {
        return;
    }
    running_ = running;
    if (running_) {
        lastFrameMilliseconds_ = 0;
        frames_->start();
    } else {
        frames_->stop();
    }
    Q_EMIT runningChanged();
}

void OnboardingSpring::frameAt(int milliseconds)
{
    const int elapsed = milliseconds - lastFrameMilliseconds_;
    lastFrameMilliseconds_ = milliseconds;
    advance(static_cast<double>(elapsed) / 1000.0);
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_OnboardingSpring.cpp"
