#include "CorvelleUI/Room/ZibPortraitView.h"

#include <QPainter>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QtQml/qqml.h>

#include "CorvelleUI/Room/BrandMarble.h"

namespace CorvelleUI {

namespace {

std::optional<AppCore::Activity> zibPortraitActivity(const QString& name)
{
    for (const auto activity : { AppCore::Activity::peeking, AppCore::Activity::listening,
             AppCore::Activity::processing, AppCore::Activity::delivering, AppCore::Activity::recording,
             AppCore::Activity::muted, AppCore::Activity::needsYou, AppCore::Activity::sleeping,
             AppCore::Activity::idleSoft, AppCore::Activity::napping }) {
        if (QString::fromStdString(AppCore::toString(activity)) == name) {
            return activity;
        }
    }
    return std::nullopt;
}

std::optional<AppCore::Mood> zibPortraitMood(const QString& name)
{
    for (const auto mood : { AppCore::Mood::neutral, AppCore::Mood::up, AppCore::Mood::heavy }) {
        if (QString::fromStdString(AppCore::toString(mood)) == name) {
            return mood;
        }
    }
    return std::nullopt;
}

} // namespace

ZibPortraitView::ZibPortraitView(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , model_(std::make_unique<ZibPortraitModel>())
    , clock_([] { return Support::Date::now(); })
{
    setAntialiasing(true);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(frameIntervalMilliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] { update(); });
}

ZibPortraitView::~ZibPortraitView() = default;

std::optional<AppCore::CharacterState> ZibPortraitView::stateFrom(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    if (map.isEmpty()) {
        return std::nullopt;
    }
    const auto activity = zibPortraitActivity(map.value(QStringLiteral("activity")).toString());
    const auto mood = zibPortraitMood(map.value(QStringLiteral("mood")).toString());
    if (!activity || !mood) {
        return std::nullopt;
    }
    return AppCore::CharacterState(*activity, *mood, map.value(QStringLiteral("moodIntensity")).toDouble(),
        map.value(QStringLiteral("audioLevel")).toDouble());
}

CharacterUI::GhostFace ZibPortraitView::faceFor(const CharacterKit::CharacterFrame& frame)
{
    CharacterUI::GhostFace face;
    face.activity = frame.activity;
    face.mood = frame.mood;
    face.blink = frame.eyeOpen < 0.35;
    face.gaze = frame.gaze;
    face.peek = frame.peek;
    face.edgeSide = frame.edgeSide;
    face.gazeConverge = frame.gazeConverge;
    face.eyeOpen = frame.eyeOpen;
    face.eyeWiden = frame.eyeWiden;
    face.browRaise = frame.browRaise;
    face.browAsym = frame.browAsym;
    face.mouthOpen = frame.mouthOpen;
    face.mouthCurve = frame.mouthCurve;
    face.armL = frame.armL;
    face.armR = frame.armR;
    face.armPose = frame.armPose;
    face.recDot = frame.recDot;
    face.recordingSeconds = 0;
    face.recordingPaused = false;
    face.opacity = frame.opacity;
    face.sink = frame.sink;
    face.leanZ = frame.leanZ;
    face.clock = frame.clock;
    face.reducedMotion = frame.reducedMotion;
    face.sceneProgress = 1;
    face.stretch = 0;
    face.squash = 0;
    face.bobY = 0;
    face.perchProgress = 0;
    face.secretGlow = 0;
    return face;
}

void ZibPortraitView::setCharacterState(const QVariant& state)
{
    const auto parsed = stateFrom(state);
    if (parsed == state_ && stateValue_.isValid() == state.isValid()) {
        return;
    }
    stateValue_ = state;
    state_ = parsed;
    Q_EMIT characterStateChanged();
    update();
}

QVariant ZibPortraitView::reduceMotionOverride() const
{
    return reduceMotionOverride_ ? QVariant(*reduceMotionOverride_) : QVariant();
}

void ZibPortraitView::setReduceMotionOverride(const QVariant& value)
{
    std::optional<bool> override;
    if (value.isValid() && !value.isNull()) {
        override = value.toBool();
    }
    if (override == reduceMotionOverride_) {
        return;
    }
    reduceMotionOverride_ = override;
    Q_EMIT motionChanged();
    updateTimer();
    update();
}

void ZibPortraitView::setSystemReduceMotion(bool reduce)
{
    if (reduce == systemReduceMotion_) {
        return;
    }
    systemReduceMotion_ = reduce;
    Q_EMIT motionChanged();
    updateTimer();
    update();
}

bool ZibPortraitView::reducedMotion() const
{
    return reduceMotionOverride_.value_or(systemReduceMotion_);
}

void ZibPortraitView::setSkinID(const QString& skinID)
{
    if (skinID == skinID_) {
        return;
    }
    skinID_ = skinID;
    resolveStyle();
    Q_EMIT skinChanged();
    update();
}

void ZibPortraitView::setStyles(SkinStyles* styles)
{
    if (styles == styles_) {
        return;
    }
    styles_ = styles;
    resolveStyle();
    Q_EMIT skinChanged();
    update();
}

void ZibPortraitView::setMarble(bool marble)
{
    if (marble == marble_) {
        return;
    }
    marble_ = marble;
    resolveStyle();
    Q_EMIT skinChanged();
    update();
}

void ZibPortraitView::resolveStyle()
{
    if (marble_) {
        style_ = BrandMarble::style();
    } else if (styles_) {
        style_ = styles_->style(skinID_.toStdString());
    } else {
        style_ = CharacterKit::ResolvedSkinStyle::classic();
    }
}

void ZibPortraitView::setClock(std::function<Support::Date()> clock)
{
    clock_ = clock ? std::move(clock) : [] { return Support::Date::now(); };
}

void ZibPortraitView::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    // The attached accessibility properties are QML's; they are reached through the item's own
    // QML context, which imports QtQuick wherever the portrait is placed.
    QQmlProperty role(this, QStringLiteral("Accessible.role"), qmlContext(this));
    if (role.isValid()) {
        role.write(QAccessible::Graphic);
    }
    QQmlProperty name(this, QStringLiteral("Accessible.name"), qmlContext(this));
    if (name.isValid()) {
        name.write(QString::fromUtf8(accessibleName));
    }
    updateTimer();
}

void ZibPortraitView::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange) {
        updateTimer();
        if (isVisible()) {
            update();
        }
    }
}

void ZibPortraitView::updateTimer()
{
    const bool wanted = isComponentComplete() && window() != nullptr && isVisible() && !reducedMotion();
    if (wanted == timer_.isActive()) {
        return;
    }
    if (wanted) {
        timer_.start();
    } else {
        timer_.stop();
    }
    Q_EMIT animatingChanged();
}

void ZibPortraitView::paint(QPainter* painter)
{
    const QSizeF size(width(), height());
    if (size.isEmpty()) {
        return;
    }
    const CharacterKit::CharacterFrame frame = model_->tick(clock_(), reducedMotion(), state_);
    const CharacterUI::GhostFace face = faceFor(frame);
    const double ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
    const QPointF pivot(0.5 * size.width(), 0.92 * size.height());
    const QPointF bottom(0.5 * size.width(), size.height());
    const double k = frame.stretch + frame.squash;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Applied to the face from the inside out: the lean, the stretch, the scale, the bob.
    painter->translate(0, -frame.bobY);
    painter->translate(bottom);
    painter->scale(frame.scale, frame.scale);
    painter->scale(1 - k, 1 + k);
    painter->translate(-bottom);
    painter->translate(pivot);
    painter->rotate(frame.lean);
    painter->translate(-pivot);
    renderer_.paintFace(*painter, face, style_, size, ratio);
    painter->restore();
    ++paintCount_;
    Q_EMIT painted();
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_ZibPortraitView.cpp"
