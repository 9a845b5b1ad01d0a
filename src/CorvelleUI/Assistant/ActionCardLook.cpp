#include "CorvelleUI/Assistant/ActionCardLook.h"

namespace CorvelleUI {

namespace {

QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

} // namespace

QColor ActionCardLook::actionAmber()
{
    static const QColor amber = QColor::fromRgbF(0.86F, 0.60F, 0.16F, 1.0F);
    return amber;
}

QColor ActionCardLook::commitTop()
{
    return HubPalette::royalGradient().at(0);
}

QColor ActionCardLook::commitBottom()
{
    return HubPalette::royalGradient().at(1);
}

QColor ActionCardLook::cardFill(const HubPalette& palette)
{
    return withOpacity(palette.accent(), palette.isDark ? 0.12 : 0.08);
}

QColor ActionCardLook::cardBorder(const HubPalette& palette)
{
    return withOpacity(palette.accent(), 0.35);
}

} // namespace CorvelleUI
