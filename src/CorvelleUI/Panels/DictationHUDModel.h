#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "AppCore/Mode.h"
#include "CorvelleUI/Panels/DictationHUDGlyphs.h"
#include "CorvelleUI/Panels/RepeatingTimers.h"

namespace CorvelleUI {

// The dictation HUD's state: the phase of the take, what it shows, and its animations (the
// entrance spring, the shimmer while thinking, the delivery flash), stepped by a 60 Hz driver
// with a fixed 1/60 s step that runs only while something moves. Every property, the view's
// derived values included, changes with `changed`. Main thread only.
class DictationHUDModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    enum class Phase { hidden, listening, thinking, delivered };
    Q_ENUM(Phase)
    enum class Weight { light, heavy, raw };
    Q_ENUM(Weight)

    static constexpr double driverStep = 1.0 / 60.0;
    static constexpr int maximumBars = 13;
    static constexpr int meterSlots = 5;

    Q_PROPERTY(Phase phase READ phase NOTIFY changed)
    Q_PROPERTY(QString modeName READ modeName NOTIFY changed)
    Q_PROPERTY(Weight modeWeight READ modeWeight NOTIFY changed)
    Q_PROPERTY(QString destinationLabel READ destinationLabel NOTIFY changed)
    Q_PROPERTY(QString partial READ partial NOTIFY changed)
    Q_PROPERTY(QList<double> bars READ bars NOTIFY changed)
    Q_PROPERTY(double entrance READ entrance NOTIFY changed)
    Q_PROPERTY(double shimmerClock READ shimmerClock NOTIFY changed)
    Q_PROPERTY(double flashProgress READ flashProgress NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion CONSTANT)

    // What the view draws, derived from the above.
    Q_PROPERTY(bool thinking READ thinking NOTIFY changed)
    Q_PROPERTY(bool delivered READ delivered NOTIFY changed)
    // The leading dot is ink for a heavy mode, accent otherwise.
    Q_PROPERTY(bool heavyMark READ heavyMark NOTIFY changed)
    // The whole stack's scale about its ghost-side top corner, and its opacity.
    Q_PROPERTY(double stackScale READ stackScale NOTIFY changed)
    Q_PROPERTY(double stackOpacity READ stackOpacity NOTIFY changed)
    // "Listening…" while nothing was heard, else the partial transcript.
    Q_PROPERTY(QString shownText READ shownText NOTIFY changed)
    Q_PROPERTY(bool showsListening READ showsListening NOTIFY changed)
    // "→ " and the destination upper-cased, with its opacity.
    Q_PROPERTY(QString destinationText READ destinationText NOTIFY changed)
    Q_PROPERTY(double destinationOpacity READ destinationOpacity NOTIFY changed)
    // The check mark, the thinking dots and the meter bars.
    Q_PROPERTY(CorvelleUI::DictationHUDGlyphs* glyphs READ glyphs CONSTANT)

    // Full motion, animated only by tick() (as QML makes it).
    explicit DictationHUDModel(QObject* parent = nullptr);
    // `reduceMotion` none: `systemReduceMotion` is read now. With `installsDriver` false no timer
    // is made and the owner calls tick(). `timers` may be null only without a driver.
    DictationHUDModel(std::optional<bool> reduceMotion, bool installsDriver, std::shared_ptr<RepeatingTimers> timers,
        std::function<bool()> systemReduceMotion = nullptr, QObject* parent = nullptr);
    ~DictationHUDModel() override;

    Phase phase() const { return phase_; }
    QString modeName() const { return modeName_; }
    Weight modeWeight() const { return modeWeight_; }
    QString destinationLabel() const { return destinationLabel_; }
    QString partial() const { return partial_; }
    QList<double> bars() const { return bars_; }
    double entrance() const { return entrance_; }
    double shimmerClock() const { return shimmerClock_; }
    double flashProgress() const { return flashProgress_; }
    bool reduceMotion() const { return reduceMotion_; }
    bool installsDriver() const { return installsDriver_; }
    bool driverRunning() const { return driver_ != nullptr; }
    double entranceVelocity() const { return entranceVelocity_; }

    bool thinking() const { return phase_ == Phase::thinking; }
    bool delivered() const { return phase_ == Phase::delivered; }
    bool heavyMark() const { return modeWeight_ == Weight::heavy; }
    double stackScale() const;
    double stackOpacity() const;
    QString shownText() const;
    bool showsListening() const { return partial_.isEmpty(); }
    QString destinationText() const;
    double destinationOpacity() const;
    DictationHUDGlyphs* glyphs() const { return glyphs_.get(); }

    // A take starts (again): the card springs in, listening.
    void begin(const AppCore::Mode& mode, const std::string& destinationLabel);
    Q_INVOKABLE void beginTake(
        const QString& modeName, DictationHUDModel::Weight weight, const QString& destinationLabel);
    // While listening, a non-empty text becomes the partial transcript.
    Q_INVOKABLE void setPartial(const QString& text);
    // While listening, one level (clamped to 0...1; not a number counts as 0); the newest 13 are kept.
    Q_INVOKABLE void pushLevel(double level);
    // In any phase but hidden.
    Q_INVOKABLE void setDestinationLabel(const QString& label);
    // From listening only.
    Q_INVOKABLE void startThinking();
    // From listening or thinking: the 0.5 s flash, after which the card hides itself.
    Q_INVOKABLE void markDelivered();
    // Ends any phase at once.
    Q_INVOKABLE void hide();
    // delivered, thinking and hidden as above; listening only back from thinking or delivered.
    Q_INVOKABLE void setPhase(DictationHUDModel::Phase phase);
    // One animation step of `dt` seconds.
    Q_INVOKABLE void tick(double dt);

Q_SIGNALS:
    void changed();

private:
    bool needsDriver() const;
    void updateDriver();
    double flashFade() const;

    Phase phase_ = Phase::hidden;
    QString modeName_;
    Weight modeWeight_ = Weight::light;
    QString destinationLabel_ = QStringLiteral("Cursor");
    QString partial_;
    QList<double> bars_;
    double entrance_ = 0;
    double shimmerClock_ = 0;
    double flashProgress_ = 0;

    bool reduceMotion_ = false;
    bool installsDriver_ = false;
    std::shared_ptr<RepeatingTimers> timers_;
    std::unique_ptr<RepeatingTimer> driver_;
    double entranceVelocity_ = 0;
    double flashElapsed_ = 0;
    std::unique_ptr<DictationHUDGlyphs> glyphs_;
};

} // namespace CorvelleUI
