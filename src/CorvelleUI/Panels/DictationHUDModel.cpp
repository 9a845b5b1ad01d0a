#include "CorvelleUI/Panels/DictationHUDModel.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

#include "Support/Text.h"

namespace CorvelleUI {

namespace {

DictationHUDModel::Weight weightOf(AppCore::ModeWeight weight)
{
    switch (weight) {
    case AppCore::ModeWeight::heavy:
        return DictationHUDModel::Weight::heavy;
    case AppCore::ModeWeight::raw:
        return DictationHUDModel::Weight::raw;
    case AppCore::ModeWeight::light:
        break;
    }
    return DictationHUDModel::Weight::light;
}

} // namespace

DictationHUDModel::DictationHUDModel(std::optional<bool> reduceMotion, bool installsDriver,
    std::shared_ptr<RepeatingTimers> timers, std::function<bool()> systemReduceMotion, QObject* parent)
    : QObject(parent)
    , reduceMotion_(reduceMotion.value_or(systemReduceMotion ? systemReduceMotion() : false))
    , installsDriver_(installsDriver)
    , timers_(std::move(timers))
    , glyphs_(std::make_unique<DictationHUDGlyphs>(*this))
{
    connect(this, &DictationHUDModel::changed, glyphs_.get(), &DictationHUDGlyphs::changed);
}

DictationHUDModel::DictationHUDModel(QObject* parent)
    : QObject(parent)
    , glyphs_(std::make_unique<DictationHUDGlyphs>(*this))
{
    connect(this, &DictationHUDModel::changed, glyphs_.get(), &DictationHUDGlyphs::changed);
}

DictationHUDModel::~DictationHUDModel() = default;

void DictationHUDModel::begin(const AppCore::Mode& mode, const std::string& destinationLabel)
{
    beginTake(QString::fromStdString(mode.name), weightOf(mode.weight), QString::fromStdString(destinationLabel));
}

void DictationHUDModel::beginTake(const QString& modeName, Weight weight, const QString& destinationLabel)
{
    modeName_ = modeName;
    modeWeight_ = weight;
    destinationLabel_ = destinationLabel;
    partial_.clear();
    bars_.clear();
    shimmerClock_ = 0;
    flashElapsed_ = 0;
    flashProgress_ = 0;
    entranceVelocity_ = 0;
    entrance_ = reduceMotion_ ? 1 : 0;
    phase_ = Phase::listening;
    updateDriver();
    Q_EMIT changed();
}

void DictationHUDModel::setPartial(const QString& text)
{
    if (phase_ != Phase::listening || text.isEmpty()) {
        return;
    }
    partial_ = text;
    Q_EMIT changed();
}

void DictationHUDModel::pushLevel(double level)
{
    if (phase_ != Phase::listening) {
        return;
    }
    bars_.append(std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0));
    while (bars_.size() > maximumBars) {
        bars_.removeFirst();
    }
    Q_EMIT changed();
}

void DictationHUDModel::setDestinationLabel(const QString& label)
{
    if (phase_ == Phase::hidden) {
        return;
    }
    destinationLabel_ = label;
    Q_EMIT changed();
}

void DictationHUDModel::startThinking()
{
    if (phase_ != Phase::listening) {
        return;
    }
    phase_ = Phase::thinking;
    shimmerClock_ = 0;
    updateDriver();
    Q_EMIT changed();
}

void DictationHUDModel::markDelivered()
{
    if (phase_ != Phase::listening && phase_ != Phase::thinking) {
        return;
    }
    phase_ = Phase::delivered;
    flashElapsed_ = 0;
    flashProgress_ = 0;
    updateDriver();
    Q_EMIT changed();
}

void DictationHUDModel::hide()
{
    phase_ = Phase::hidden;
    partial_.clear();
    bars_.clear();
    entrance_ = 0;
    entranceVelocity_ = 0;
    shimmerClock_ = 0;
    flashElapsed_ = 0;
    flashProgress_ = 0;
    updateDriver();
    Q_EMIT changed();
}

void DictationHUDModel::setPhase(Phase phase)
{
    switch (phase) {
    case Phase::delivered:
        markDelivered();
        return;
    case Phase::thinking:
        startThinking();
        return;
    case Phase::hidden:
        hide();
        return;
    case Phase::listening:
        if (phase_ == Phase::thinking || phase_ == Phase::delivered) {
            phase_ = Phase::listening;
            updateDriver();
            Q_EMIT changed();
        }
        return;
    }
}

void DictationHUDModel::tick(double dt)
{
    if (phase_ == Phase::hidden) {
        return;
    }
    if (entrance_ != 1 || entranceVelocity_ != 0) {
        if (reduceMotion_) {
            entrance_ = 1;
            entranceVelocity_ = 0;
        } else {
            entranceVelocity_ += dt * ((1 - entrance_) * 320 - 24 * entranceVelocity_);
            entrance_ += dt * entranceVelocity_;
            if (std::abs(1 - entrance_) < 0.001 && std::abs(entranceVelocity_) < 0.01) {
                entrance_ = 1;
                entranceVelocity_ = 0;
            }
        }
    }
    if (phase_ == Phase::delivered) {
        flashElapsed_ += dt;
        flashProgress_ = std::min(2 * flashElapsed_, 1.0);
        if (flashElapsed_ >= 0.5) {
            // hide() updates the driver and tells the view.
            hide();
            return;
        }
    }
    if (phase_ == Phase::thinking && !reduceMotion_) {
        shimmerClock_ += dt;
    }
    updateDriver();
    Q_EMIT changed();
}

bool DictationHUDModel::needsDriver() const
{
    switch (phase_) {
    case Phase::hidden:
        return false;
    case Phase::delivered:
        return true;
    case Phase::thinking:
        if (!reduceMotion_) {
            return true;
        }
        break;
    case Phase::listening:
        break;
    }
    return entrance_ != 1 || entranceVelocity_ != 0;
}

void DictationHUDModel::updateDriver()
{
    if (needsDriver()) {
        if (installsDriver_ && !driver_ && timers_) {
            QPointer<DictationHUDModel> self(this);
            driver_ = timers_->start(driverStep, [self] {
                if (self) {
                    self->tick(driverStep);
                }
            });
        }
    } else {
        driver_.reset();
    }
}

double DictationHUDModel::flashFade() const
{
    if (phase_ == Phase::delivered && flashProgress_ >= 0.6) {
        return 1 - (flashProgress_ - 0.6) / 0.4;
    }
    return 1;
}

double DictationHUDModel::stackScale() const
{
    const double scale = reduceMotion_ ? 1 : std::max(entrance_, 0.0);
    return scale * flashFade();
}

double DictationHUDModel::stackOpacity() const
{
    const double opacity = std::clamp(entrance_, 0.0, 1.0);
    return reduceMotion_ ? opacity : opacity * flashFade();
}

QString DictationHUDModel::shownText() const
{
    return partial_.isEmpty() ? QStringLiteral("Listening\u2026") : partial_;
}

QString DictationHUDModel::destinationText() const
{
    return QStringLiteral("\u2192 ")
        + QString::fromStdString(Support::Text::uppercased(destinationLabel_.toStdString()));
}

double DictationHUDModel::destinationOpacity() const
{
    return glyphs_->markOpacity();
}

} // namespace CorvelleUI
