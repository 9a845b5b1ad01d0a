#pragma once

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

class DictationHUDModel;

// The dictation HUD's small marks, as the view draws them from the model's animation: the check
// mark while delivered, the three thinking dots and the five meter bars. The HUD's model owns it
// and it changes with the model's `changed`; QML reads it as `model.glyphs`. Main thread only.
class DictationHUDGlyphs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the dictation HUD's model makes its glyphs")
    // The check mark's scale and opacity while delivered.
    Q_PROPERTY(double markScale READ markScale NOTIFY changed)
    Q_PROPERTY(double markOpacity READ markOpacity NOTIFY changed)
    // The three thinking dots' opacities and scales.
    Q_PROPERTY(QList<double> dotOpacities READ dotOpacities NOTIFY changed)
    Q_PROPERTY(QList<double> dotScales READ dotScales NOTIFY changed)
    // The five meter bars' heights, left to right (3 points for an empty slot).
    Q_PROPERTY(QList<double> meterHeights READ meterHeights NOTIFY changed)

public:
    // Reads `model`, which outlives it.
    explicit DictationHUDGlyphs(const DictationHUDModel& model, QObject* parent = nullptr);
    ~DictationHUDGlyphs() override;

    double markScale() const;
    double markOpacity() const;
    QList<double> dotOpacities() const;
    QList<double> dotScales() const;
    QList<double> meterHeights() const;

Q_SIGNALS:
    void changed();

private:
    // The running wave across the three thinking dots: base + amplitude × max(sin(…), 0) each.
    QList<double> dotWave(double base, double amplitude) const;

    const DictationHUDModel& model_;
};

} // namespace CorvelleUI
