#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "CharacterKit/Spring.h"

namespace CorvelleUI {

// The timings and tables behind the tour's animated text and effects, as pure functions: the
// views only run timers and draw what these give. Characters are user-perceived characters.
namespace OnboardingEffects {

    // The typewriter's wait before it shows character `shown` + 1 of a line of `count`
    // characters: 0.15 s before the first, then 1.4 s spread over the line, never under 20 ms.
    double typewriterDelay(std::size_t shown, std::size_t count);
    // Every wait of a line in order (one per character; none for an empty line).
    std::vector<double> typewriterSchedule(const std::string& text);
    // The first `shown` characters of `text`.
    std::string typewriterPrefix(const std::string& text, std::size_t shown);

    // The empty naming field's suggestion, typing and deleting the names one tick at a time.
    struct PlaceholderState {
        std::string display;
        std::size_t nameIdx = 0;
        std::size_t charIdx = 0;
        bool deleting = false;
        int holdTicks = 0;
        bool operator==(const PlaceholderState&) const = default;
    };
    // Ticks a whole name stays shown before it is deleted.
    constexpr int placeholderHoldTicks = 11;
    // The seconds between two ticks.
    constexpr double placeholderTickSeconds = 0.11;
    // One tick; nothing changes when `names` is empty.
    PlaceholderState placeholderStep(PlaceholderState state, const std::vector<std::string>& names);

    // One paper shard of the celebration: its direction in degrees, the distance it flies, its
    // width (its height is 1.6 times that) and its hue from 0 to 1.
    struct ConfettiShard {
        double angle = 0;
        double dist = 0;
        double size = 0;
        double hue = 0;
        bool operator==(const ConfettiShard&) const = default;
    };
    // The one table of 18 shards every burst throws, the same each time.
    const std::array<ConfettiShard, 18>& confettiShards();

    // How the portrait stands on a step of the tour: the companion's activity by its name, and
    // how strongly he feels his mood (always up) and how loud he hears.
    struct PortraitPose {
        std::string activity;
        double moodIntensity = 0;
        double audioLevel = 0;
        bool operator==(const PortraitPose&) const = default;
    };
    // The pose for step `step` (the model's step name); an unknown step stands as the greeting.
    PortraitPose portraitPose(const std::string& step, bool listening, bool finalized);

    // A spring given by its response (seconds) and damping fraction, in the terms
    // CharacterKit::Spring steps with.
    struct SpringParameters {
        double stiffness = 0;
        double damping = 0;
    };
    SpringParameters springParameters(double response, double dampingFraction);
    // One frame of `dt` seconds of `spring` toward `target`.
    void stepSpring(CharacterKit::Spring& spring, double target, SpringParameters parameters, double dt);

} // namespace OnboardingEffects

// The effects' functions for the tour's views. Stateless.
class OnboardingEffectsScript : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(OnboardingEffects)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE int characterCount(const QString& text) const;
    Q_INVOKABLE QString prefix(const QString& text, int shown) const;
    Q_INVOKABLE double typewriterDelay(int shown, int count) const;
    // A placeholder's state as a map of `display`, `nameIdx`, `charIdx`, `deleting` and
    // `holdTicks`; an empty map is the initial state.
    Q_INVOKABLE QVariantMap placeholderStep(const QVariantMap& state, const QStringList& names) const;
    // The shards as maps of `angle`, `dist`, `size` and `hue`.
    Q_INVOKABLE QVariantList confettiShards() const;
    // The portrait's pose on a step as the character state the portrait takes:
    // {activity, mood, moodIntensity, audioLevel}.
    Q_INVOKABLE QVariantMap pose(const QString& step, bool listening, bool finalized) const;
    // The stiffness and damping of a spring, as a map of the two.
    Q_INVOKABLE QVariantMap spring(double response, double dampingFraction) const;
};

} // namespace CorvelleUI
