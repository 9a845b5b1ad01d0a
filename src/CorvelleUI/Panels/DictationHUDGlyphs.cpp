#include "CorvelleUI/Panels/DictationHUDGlyphs.h"

#include <algorithm>
#include <cmath>

#include "CorvelleUI/Panels/DictationHUDModel.h"

namespace CorvelleUI {

DictationHUDGlyphs::DictationHUDGlyphs(const DictationHUDModel& model, QObject* parent)
    : QObject(parent)
    , model_(model)
{
}

DictationHUDGlyphs::~DictationHUDGlyphs() = default;

double DictationHUDGlyphs::markScale() const
{
    if (model_.reduceMotion()) {
        return 1;
    }
    const double p = model_.flashProgress();
    return p < 0.4 ? 0.5 + 1.75 * p : 1.2 - (p - 0.4) / 3;
}

double DictationHUDGlyphs::markOpacity() const
{
    return model_.reduceMotion() ? 1 : std::min(4 * model_.flashProgress(), 1.0);
}

QList<double> DictationHUDGlyphs::dotWave(double base, double amplitude) const
{
    QList<double> values;
    for (int i = 0; i < 3; ++i) {
        const double s = std::max(std::sin(4.2 * model_.shimmerClock() - 0.55 * i), 0.0);
        values.append(base + amplitude * s);
    }
    return values;
}

QList<double> DictationHUDGlyphs::dotOpacities() const
{
    return dotWave(0.35, 0.55);
}

QList<double> DictationHUDGlyphs::dotScales() const
{
    return dotWave(0.75, 0.25);
}

QList<double> DictationHUDGlyphs::meterHeights() const
{
    constexpr int slots = DictationHUDModel::meterSlots;
    const QList<double> bars = model_.bars();
    QList<double> heights(slots, 3.0);
    const qsizetype shown = std::min<qsizetype>(bars.size(), slots);
    for (qsizetype i = 0; i < shown; ++i) {
        heights[slots - shown + i] = 3 + 11 * bars[bars.size() - shown + i];
    }
    return heights;
}

} // namespace CorvelleUI
