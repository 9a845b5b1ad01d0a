#include "CharacterUI/SceneCurves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Support/Text.h"

namespace CharacterUI {

namespace {

constexpr double pi = std::numbers::pi;

// Clamped, with a value that is not a number taken as the lower end.
double clamp01(double value)
{
    return value > 0 ? std::min(value, 1.0) : 0.0;
}

} // namespace

RecordingBarCurves RecordingBarCurves::at(double sceneProgress, double clock, bool reducedMotion)
{
    if (reducedMotion)
        return {};
    const double sp = clamp01(sceneProgress);
    RecordingBarCurves curves;
    const double x = sp < 0.22 ? -1.0 : std::min((sp - 0.22) / 0.4, 1.0) - 1;
    curves.pop = std::max(1 + 2.3 * x * x * x + 1.3 * x * x, 0.0001);
    curves.glowIn = clamp01((sp - 0.25) / 0.4);
    curves.head = clamp01((sp - 0.3) / (0.93 - 0.3));
    curves.texts = clamp01((sp - 0.55) / (0.78 - 0.55));
    curves.paws = clamp01((sp - 0.93) / (0.97 - 0.93));
    curves.glowPulse = 0.72 + 0.28 * (0.5 + 0.5 * std::sin(pi * clock));
    return curves;
}

RecordingBarHead RecordingBarHead::place(double head, double top, double bottom, double midX, double headPeek,
    CharacterKit::EdgeSide edgeSide, CharacterKit::Size gaze, double bobY)
{
    const double r1 = clamp01(head);
    const double u = std::min(r1 / 0.6, 1.0);
    const double v = std::max((r1 - 0.6) / 0.4, 0.0);
    const double a = top + 2;
    const double c = bottom + 8.28 - 83.72;
    double y = 0;
    if (v <= 0) {
        y = (2 - u) * bodyBottom + c + u * u * (a - c);
    } else {
        const double y0 = bodyBottom + a;
        const double y1 = top - headPeek + bodyBottom;
        y = y0 + (1 - (1 - v) * (1 - v)) * (y1 - y0);
    }
    const double direction = edgeSide == CharacterKit::EdgeSide::left ? 1.0 : -1.0;
    const double sway = direction * 13 * std::sin(pi * u);

    RecordingBarHead placed;
    placed.shrink = 2 - u;
    placed.bottom = y;
    placed.centre = { midX + sway + 3 * r1 * gaze.width, y - side / 2 - (1 - 0.7 * r1) * bobY };
    return placed;
}

PerchCurves PerchCurves::at(double perchProgress, bool reducedMotion)
{
    if (reducedMotion)
        return {};
    const double p = clamp01(perchProgress);
    return { clamp01((p - 0.75) / (0.95 - 0.75)), clamp01((p - 0.93) / (0.97 - 0.93)) };
}

namespace BubbleLayout {

std::string deliveredText(std::string_view deliveredLabel)
{
    std::string upper = Support::Text::uppercased(deliveredLabel);
    if (Support::Text::graphemeCount(upper) >= 15)
        return Support::Text::graphemeSlice(upper, 0, 13) + "\u2026";
    return upper;
}

std::string arrowText(std::string_view deliveredLabel)
{
    return "\u2192 " + deliveredText(deliveredLabel);
}

double soundLevel(double waveEnergy, double audioLevel)
{
    const double level = 0.35 + 0.65 * (0.6 * waveEnergy + 0.4 * audioLevel);
    return std::isnan(level) ? 0.35 : std::min(1.0, level);
}

double soundBarHeight(int i, double level, double t)
{
    return 3.5 + 9 * level * (0.5 + 0.5 * std::sin(9 * t + 1.9 * i));
}

double dotPulse(int i, double t)
{
    return std::max(0.0, std::sin(4.2 * t - 0.55 * i));
}

} // namespace BubbleLayout

} // namespace CharacterUI
