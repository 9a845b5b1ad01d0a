#pragma once

#include <QAbstractAnimation>
#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include "CharacterKit/Spring.h"
#include "CorvelleUI/Onboarding/OnboardingEffects.h"

namespace CorvelleUI {

// One value of the tour's views moved by a spring given as a response (seconds) and a damping
// fraction, stepped as CharacterKit::Spring on the frames of the window's animation clock. Its
// first target, set while the component is made, is taken at rest; each later target is
// reached by the spring, unless `reduced`, when `value` is the target at once. A change of
// response or damping takes effect from the next frame, on the motion already under way.
// UI thread only.
class OnboardingSpring : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(double target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(double response READ response WRITE setResponse NOTIFY parametersChanged)
    Q_PROPERTY(double dampingFraction READ dampingFraction WRITE setDampingFraction NOTIFY parametersChanged)
    Q_PROPERTY(bool reduced READ reduced WRITE setReduced NOTIFY reducedChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    // Whether the spring still moves and so asks for frames.
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    // The longest single step; a longer frame is taken in steps of at most this.
    static constexpr double maximumStepSeconds = 1.0 / 120.0;
    // A frame that comes later than this (a stalled loop) counts as this long.
    static constexpr double longestFrameSeconds = 0.1;

    explicit OnboardingSpring(QObject* parent = nullptr);
    ~OnboardingSpring() override;

    double target() const { return target_; }
    void setTarget(double target);
    double response() const { return response_; }
    void setResponse(double response);
    double dampingFraction() const { return dampingFraction_; }
    void setDampingFraction(double fraction);
    bool reduced() const { return reduced_; }
    void setReduced(bool reduced);
    double value() const { return spring_.value; }
    bool running() const { return running_; }

    // Moves the spring `seconds` on; the frame clock calls it, and tests do.
    Q_INVOKABLE void advance(double seconds);
    // Stops the frames; the clock then leaves the spring where it is until `advance` or a new
    // target. For tests that step the spring themselves.
    Q_INVOKABLE void holdFrames();

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void targetChanged();
    void parametersChanged();
    void reducedChanged();
    void valueChanged();
    void runningChanged();

private:
    class Frames;
    void jumpToTarget();
    void setRunning(bool running);
    void frameAt(int milliseconds);

    CharacterKit::Spring spring_;
    double target_ = 0;
    double response_ = 0.5;
    double dampingFraction_ = 0.825;
    OnboardingEffects::SpringParameters parameters_ = OnboardingEffects::springParameters(0.5, 0.825);
    bool reduced_ = false;
    bool complete_ = false;
    bool running_ = false;
    bool framesHeld_ = false;
    Frames* frames_ = nullptr;
    int lastFrameMilliseconds_ = 0;
};

} // namespace CorvelleUI
