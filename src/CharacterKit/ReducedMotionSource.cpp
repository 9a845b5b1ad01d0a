#include "CharacterKit/ReducedMotionSource.h"

#include <stdexcept>

namespace CharacterKit {

std::shared_ptr<ReducedMotionSource> ReducedMotionSource::create(std::shared_ptr<ReducedMotionSetting> setting,
    std::shared_ptr<Support::MainQueue> mainQueue, std::optional<bool> override)
{
    if (!override && (!setting || !mainQueue))
        throw std::invalid_argument(
            "ReducedMotionSource: a source that follows the setting needs it and the main queue");
    return std::shared_ptr<ReducedMotionSource>(
        new ReducedMotionSource(std::move(setting), std::move(mainQueue), override));
}

ReducedMotionSource::ReducedMotionSource(std::shared_ptr<ReducedMotionSetting> setting,
    std::shared_ptr<Support::MainQueue> mainQueue, std::optional<bool> override)
    : setting_(std::move(setting))
    , mainQueue_(std::move(mainQueue))
    , override_(override)
    , isReduced_(override ? *override : setting_->reduceMotion())
{
}

void ReducedMotionSource::start()
{
    if (override_ || observer_)
        return;
    std::weak_ptr<ReducedMotionSource> weak = weak_from_this();
    observer_ = setting_->observeChanges([weak] {
        if (auto self = weak.lock())
            self->scheduleRead();
    });
    scheduleRead();
}

void ReducedMotionSource::stop()
{
    observer_.reset();
}

void ReducedMotionSource::scheduleRead()
{
    std::weak_ptr<ReducedMotionSource> weak = weak_from_this();
    mainQueue_->post([weak] {
        if (auto self = weak.lock())
            self->isReduced_ = self->setting_->reduceMotion();
    });
}

} // namespace CharacterKit
