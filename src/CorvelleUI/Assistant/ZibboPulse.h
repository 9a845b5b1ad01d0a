#pragma once

#include <optional>

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The motion of the chat's thinking row and of the assistant's avatar, as functions of the
// frame's time in seconds since 2001 (none when motion is reduced). Pure; any thread.
namespace CorvelleUI::ZibboPulse {

// The pulse of dot `index` (0, 1, 2): 0.5 when still, else a 1.2 s wave that lags 0.75 radians
// per dot, from 0 to 1.
double dotPulse(std::optional<double> t, int index);
double dotOpacity(double pulse);
double dotScale(double pulse);

// The avatar's face for one frame.
struct AvatarFace {
    double gazeX = 0;
    double gazeY = 0;
    bool blink = false;
    double clock = 0;
    bool reducedMotion = true;
    // Points downwards; none for the idle face, which is not offset at all.
    std::optional<double> offsetY;
    bool operator==(const AvatarFace&) const = default;
};
AvatarFace avatarFace(double t, bool typing, bool reduceMotion);

} // namespace CorvelleUI::ZibboPulse

namespace CorvelleUI {

// The pulse for the views.
class ZibboPulseFunctions : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ZibboPulse)
    QML_SINGLETON

public:
    using QObject::QObject;
    // `still` draws the fixed pose whatever `t` is.
    Q_INVOKABLE static double dotOpacity(double t, int index, bool still)
    {
        return ZibboPulse::dotOpacity(ZibboPulse::dotPulse(still ? std::nullopt : std::optional(t), index));
    }
    Q_INVOKABLE static double dotScale(double t, int index, bool still)
    {
        return ZibboPulse::dotScale(ZibboPulse::dotPulse(still ? std::nullopt : std::optional(t), index));
    }
    // Seconds since 2001 now, the views' time base.
    Q_INVOKABLE static double now();
};

} // namespace CorvelleUI
