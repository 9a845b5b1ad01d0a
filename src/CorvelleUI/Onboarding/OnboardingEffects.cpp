#include "CorvelleUI/Onboarding/OnboardingEffects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QVariantMap>

#include "Support/Text.h"

namespace CorvelleUI {

namespace OnboardingEffects {

    double typewriterDelay(std::size_t shown, std::size_t count)
    {
        if (shown == 0) {
            return 0.15;
        }
        return std::max(1.4 / static_cast<double>(std::max<std::size_t>(count, 1)), 0.02);
    }

    std::vector<double> typewriterSchedule(const std::string& text)
    {
        const auto count = Support::Text::graphemeCount(text);
        std::vector<double> delays;
        delays.reserve(count);
        for (std::size_t shown = 0; shown < count; ++shown) {
            delays.push_back(typewriterDelay(shown, count));
        }
        return delays;
    }

    std::string typewriterPrefix(const std::string& text, std::size_t shown)
    {
        return Support::Text::graphemeSlice(text, 0, shown);
    }

    PlaceholderState placeholderStep(PlaceholderState state, const std::vector<std::string>& names)
    {
        if (names.empty()) {
            return state;
        }
        const auto count = names.size();
        const auto& current = names[state.nameIdx % count];
        if (state.deleting) {
            if (state.charIdx < 1) {
                state.deleting = false;
                state.nameIdx = (state.nameIdx + 1) % count;
            } else {
                --state.charIdx;
            }
        } else if (state.charIdx >= Support::Text::graphemeCount(current)) {
            ++state.holdTicks;
            if (state.holdTicks >= placeholderHoldTicks) {
                state.deleting = true;
                state.holdTicks = 0;
            }
        } else {
            ++state.charIdx;
        }
        state.display = Support::Text::graphemeSlice(names[state.nameIdx % count], 0, state.charIdx);
        return state;
    }

    const std::array<ConfettiShard, 18>& confettiShards()
    {
        static const auto shards = [] {
            std::array<ConfettiShard, 18> table {};
            for (int i = 0; i < 18; ++i) {
                table[static_cast<std::size_t>(i)] = ConfettiShard {
                    static_cast<double>(i) / 18.0 * 360.0,
                    static_cast<double>(70 + (37 * i) % 40),
                    static_cast<double>(5 + (13 * i) % 5),
                    static_cast<double>((53 * i) % 360) / 360.0,
                };
            }
            return table;
        }();
        return shards;
    }

    PortraitPose portraitPose(const std::string& step, bool listening, bool finalized)
    {
        if (step == "permissions") {
            return { "peeking", 0.35, 0 };
        }
        if (step == "partyTrick") {
            if (listening) {
                return { "listening", 0.5, 0.6 };
            }
            return { finalized ? "delivering" : "peeking", 0.5, 0 };
        }
        if (step == "naming") {
            return { "peeking", 0.5, 0 };
        }
        if (step == "firstCall") {
            return { "delivering", 0.55, 0 };
        }
        return { "peeking", 0.4, 0 };
    }

    SpringParameters springParameters(double response, double dampingFraction)
    {
        const double omega = 2 * std::numbers::pi / response;
        return { omega * omega, 4 * std::numbers::pi * dampingFraction / response };
    }

    void stepSpring(CharacterKit::Spring& spring, double target, SpringParameters parameters, double dt)
    {
        spring.step(target, parameters.stiffness, parameters.damping, dt);
    }

} // namespace OnboardingEffects

int OnboardingEffectsScript::characterCount(const QString& text) const
{
    return static_cast<int>(Support::Text::graphemeCount(text.toStdString()));
}

QString OnboardingEffectsScript::prefix(const QString& text, int shown) const
{
    return QString::fromStdString(
        OnboardingEffects::typewriterPrefix(text.toStdString(), static_cast<std::size_t>(std::max(shown, 0))));
}

double OnboardingEffectsScript::typewriterDelay(int shown, int count) const
{
    return OnboardingEffects::typewriterDelay(
        static_cast<std::size_t>(std::max(shown, 0)), static_cast<std::size_t>(std::max(count, 0)));
}

QVariantMap OnboardingEffectsScript::placeholderStep(const QVariantMap& state, const QStringList& names) const
{
    OnboardingEffects::PlaceholderState current;
    current.display = state.value(QStringLiteral("display")).toString().toStdString();
    current.nameIdx = static_cast<std::size_t>(std::max(0, state.value(QStringLiteral("nameIdx")).toInt()));
    current.charIdx = static_cast<std::size_t>(std::max(0, state.value(QStringLiteral("charIdx")).toInt()));
    current.deleting = state.value(QStringLiteral("deleting")).toBool();
    current.holdTicks = state.value(QStringLiteral("holdTicks")).toInt();
    std::vector<std::string> list;
    for (const auto& name : names) {
        list.push_back(name.toStdString());
    }
    const auto next = OnboardingEffects::placeholderStep(current, list);
    return {
        { QStringLiteral("display"), QString::fromStdString(next.display) },
        { QStringLiteral("nameIdx"), static_cast<int>(next.nameIdx) },
        { QStringLiteral("charIdx"), static_cast<int>(next.charIdx) },
        { QStringLiteral("deleting"), next.deleting },
        { QStringLiteral("holdTicks"), next.holdTicks },
    };
}

QVariantList OnboardingEffectsScript::confettiShards() const
{
    QVariantList shards;
    for (const auto& shard : OnboardingEffects::confettiShards()) {
        shards.append(QVariantMap {
            { QStringLiteral("angle"), shard.angle },
            { QStringLiteral("dist"), shard.dist },
            { QStringLiteral("size"), shard.size },
            { QStringLiteral("hue"), shard.hue },
        });
    }
    return shards;
}

QVariantMap OnboardingEffectsScript::pose(const QString& step, bool listening, bool finalized) const
{
    const auto pose = OnboardingEffects::portraitPose(step.toStdString(), listening, finalized);
    return {
        { QStringLiteral("activity"), QString::fromStdString(pose.activity) },
        { QStringLiteral("mood"), QStringLiteral("up") },
        { QStringLiteral("moodIntensity"), pose.moodIntensity },
        { QStringLiteral("audioLevel"), pose.audioLevel },
    };
}

QVariantMap OnboardingEffectsScript::spring(double response, double dampingFraction) const
{
    const auto parameters = OnboardingEffects::springParameters(response, dampingFraction);
    return { { QStringLiteral("stiffness"), parameters.stiffness }, { QStringLiteral("damping"), parameters.damping } };
}

} // namespace CorvelleUI
