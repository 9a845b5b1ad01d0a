#pragma once

#include <cstdint>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Room/RoomDelay.h"
#include "CorvelleUI/Room/RoomViewModel.h"

namespace CorvelleUI {

// The Room page's end of a ceremony: each ceremony (by queue id) is scheduled once, for its hold
// time under the motion setting of that moment; when the time is up it is finished only if the
// same ceremony is still playing, so a ceremony clicked away earlier, or replaced, is never
// finished twice. The page schedules when the room comes on screen and whenever the playing
// ceremony changes. UI thread.
class RoomCeremonyScheduler : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CorvelleUI::RoomViewModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    // Whether the room itself is on screen (no drill-in, the page shown): a ceremony is scheduled
    // when this turns true and when the playing ceremony changes while it holds.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // The queue id last scheduled; -1 before the first.
    Q_PROPERTY(qint64 scheduledCeremonyID READ scheduledCeremonyIDValue NOTIFY scheduled)

public:
    explicit RoomCeremonyScheduler(QObject* parent = nullptr);

    RoomViewModel* model() const { return model_; }
    void setModel(RoomViewModel* model);
    bool active() const { return active_; }
    void setActive(bool active);
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool reduce);
    const std::optional<std::int64_t>& scheduledCeremonyID() const { return scheduledCeremonyID_; }
    qint64 scheduledCeremonyIDValue() const { return scheduledCeremonyID_.value_or(-1); }

    void setDelay(RoomDelay delay) { delay_ = std::move(delay); }

    // Schedules the playing ceremony's end unless it was scheduled already.
    Q_INVOKABLE void schedule();

Q_SIGNALS:
    void modelChanged();
    void reduceMotionChanged();
    void activeChanged();
    void scheduled();

private:
    QPointer<RoomViewModel> model_;
    bool active_ = false;
    bool reduceMotion_ = false;
    std::optional<std::int64_t> scheduledCeremonyID_;
    RoomDelay delay_;
};

} // namespace CorvelleUI
