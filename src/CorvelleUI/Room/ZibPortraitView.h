#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "AppCore/CharacterState.h"
#include "CharacterKit/ResolvedSkinStyle.h"
#include "CharacterUI/GhostFace.h"
#include "CharacterUI/GhostRenderer.h"
#include "CorvelleUI/Room/SkinStyles.h"
#include "CorvelleUI/Room/ZibPortraitModel.h"
#include "Support/Date.h"

namespace CorvelleUI {

// The companion drawn inside a page: its own engine (ZibPortraitModel) advanced at most 30 times
// a second while the item is on screen and motion is not reduced, each frame painted with the
// ghost's one drawing (GhostRenderer::paintFace) after the frame's lean, stretch, scale and bob.
// Off screen, or under reduced motion, it asks for no frames at all; a reduced portrait paints
// again only when what it shows changes, stepped to rest first. Fills whatever size it is given.
// UI thread only.
class ZibPortraitView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // What the ghost does, as {activity, mood, moodIntensity, audioLevel} (activity and mood by
    // their raw names); undefined or empty: the resting state. (`state` is the item's own.)
    Q_PROPERTY(QVariant characterState READ characterState WRITE setCharacterState NOTIFY characterStateChanged)
    // When a boolean, replaces the desktop's reduce-motion setting; undefined follows it.
    Q_PROPERTY(QVariant reduceMotionOverride READ reduceMotionOverride WRITE setReduceMotionOverride NOTIFY
            motionChanged)
    // The desktop's reduce-motion setting.
    Q_PROPERTY(bool systemReduceMotion READ systemReduceMotion WRITE setSystemReduceMotion NOTIFY motionChanged)
    Q_PROPERTY(bool reducedMotion READ reducedMotion NOTIFY motionChanged)
    Q_PROPERTY(QString skinID READ skinID WRITE setSkinID NOTIFY skinChanged)
    Q_PROPERTY(CorvelleUI::SkinStyles* styles READ styles WRITE setStyles NOTIFY skinChanged)
    // Draws the brand's marble look whatever `skinID` says.
    Q_PROPERTY(bool marble READ marble WRITE setMarble NOTIFY skinChanged)
    // Frames painted so far, for tests of what the portrait costs.
    Q_PROPERTY(int paintCount READ paintCount NOTIFY painted)
    // Whether the frame timer runs.
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)

public:
    static constexpr int frameIntervalMilliseconds = 33;
    static constexpr const char* accessibleName = "Zib, your ghost — alive and ready";

    explicit ZibPortraitView(QQuickItem* parent = nullptr);
    ~ZibPortraitView() override;

    QVariant characterState() const { return stateValue_; }
    void setCharacterState(const QVariant& state);
    QVariant reduceMotionOverride() const;
    void setReduceMotionOverride(const QVariant& value);
    bool systemReduceMotion() const { return systemReduceMotion_; }
    void setSystemReduceMotion(bool reduce);
    bool reducedMotion() const;
    QString skinID() const { return skinID_; }
    void setSkinID(const QString& skinID);
    SkinStyles* styles() const { return styles_; }
    void setStyles(SkinStyles* styles);
    bool marble() const { return marble_; }
    void setMarble(bool marble);
    int paintCount() const { return paintCount_; }
    bool animating() const { return timer_.isActive(); }

    // The clock the frames are dated by; the system's by default.
    void setClock(std::function<Support::Date()> clock);
    // A state of the QML form; none for undefined, an empty map or unknown names.
    static std::optional<AppCore::CharacterState> stateFrom(const QVariant& value);
    // The face the portrait draws for a frame.
    static CharacterUI::GhostFace faceFor(const CharacterKit::CharacterFrame& frame);

    ZibPortraitModel& model() { return *model_; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void characterStateChanged();
    void motionChanged();
    void skinChanged();
    void painted();
    void animatingChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void updateTimer();
    void resolveStyle();

    std::unique_ptr<ZibPortraitModel> model_;
    CharacterUI::GhostRenderer renderer_;
    QTimer timer_;
    std::function<Support::Date()> clock_;
    QVariant stateValue_;
    std::optional<AppCore::CharacterState> state_;
    std::optional<bool> reduceMotionOverride_;
    bool systemReduceMotion_ = false;
    QString skinID_;
    QPointer<SkinStyles> styles_;
    bool marble_ = false;
    CharacterKit::ResolvedSkinStyle style_ = CharacterKit::ResolvedSkinStyle::classic();
    int paintCount_ = 0;
};

} // namespace CorvelleUI
