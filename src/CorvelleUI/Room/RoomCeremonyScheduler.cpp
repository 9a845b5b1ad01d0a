#include "CorvelleUI/Room/RoomCeremonyScheduler.h"

namespace CorvelleUI {

RoomCeremonyScheduler::RoomCeremonyScheduler(QObject* parent)
    : QObject(parent)
    , delay_(roomTimerDelay(this))
{
}

void RoomCeremonyScheduler::setModel(RoomViewModel* model)
{
    if (model == model_) {
        return;
    }
    if (model_) {
        disconnect(model_->ceremonies(), nullptr, this, nullptr);
    }
    model_ = model;
    if (model_) {
        connect(model_->ceremonies(), &RoomCeremonies::playingCeremonyChanged, this, [this] {
            if (active_) {
                schedule();
            }
        });
    }
    Q_EMIT modelChanged();
}

void RoomCeremonyScheduler::setActive(bool active)
{
    if (active == active_) {
        return;
    }
    active_ = active;
    Q_EMIT activeChanged();
    if (active_) {
        schedule();
    }
}

void RoomCeremonyScheduler::setReduceMotion(bool reduce)
{
    if (reduce == reduceMotion_) {
        return;
    }
    reduceMotion_ = reduce;
    Q_EMIT reduceMotionChanged();
}

void RoomCeremonyScheduler::schedule()
{
    if (!model_ || !model_->ceremonies()->playingCeremony()) {
        return;
    }
    const auto ceremony = *model_->ceremonies()->playingCeremony();
    if (scheduledCeremonyID_ == ceremony.id) {
        return;
    }
    scheduledCeremonyID_ = ceremony.id;
    Q_EMIT scheduled();
    delay_(ceremony.holdDuration(reduceMotion_), [model = model_, id = ceremony.id] {
        if (model && model->ceremonies()->playingCeremony() && model->ceremonies()->playingCeremony()->id == id) {
            model->ceremonies()->ceremonyFinished();
        }
    });
}

} // namespace CorvelleUI
