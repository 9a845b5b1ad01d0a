#include "CorvelleUI/Assistant/ZibboPulse.h"

#include <cmath>
#include <numbers>

#include "Support/Date.h"

namespace CorvelleUI::ZibboPulse {

double dotPulse(std::optional<double> t, int index)
{
    if (!t) {
        return 0.5;
    }
    return 0.5 + 0.5 * std::sin(2 * std::numbers::pi * *t / 1.2 - 0.75 * index);
}

double dotOpacity(double pulse)
{
    return 0.35 + 0.55 * pulse;
}

double dotScale(double pulse)
{
    return 0.75 + 0.35 * pulse;
}

AvatarFace avatarFace(double t, bool typing, bool reduceMotion)
{
    if (!typing) {
        return {};
    }
    if (reduceMotion) {
        return AvatarFace { .gazeX = 0, .gazeY = 0.7, .blink = false, .clock = 0, .reducedMotion = true, .offsetY = 0 };
    }
    constexpr double pi = std::numbers::pi;
    return AvatarFace {
        .gazeX = 0.3 * std::sin(2 * pi * t / 2.6),
        .gazeY = 0.65 + 0.2 * std::sin(2 * pi * t / 1.3),
        .blink = std::fmod(t, 3.7) < 0.12,
        .clock = t,
        .reducedMotion = false,
        .offsetY = 0.9 * std::sin(2 * pi * t / 1.3),
    };
}

} // namespace CorvelleUI::ZibboPulse

namespace CorvelleUI {

double ZibboPulseFunctions::now()
{
    return Support::Date::now().secondsSince2001();
}

} // namespace CorvelleUI
