#include "CorvelleApp/Calls/CallsPageHooks.h"

#include <exception>

#include "CorvelleApp/Calls/CallRoad.h"
#include "Store/CallLensStore.h"
#include "Support/Executor.h"
#include "Support/Log.h"

namespace CorvelleApp {

CallLensCache::CallLensCache(std::shared_ptr<Store::CallLensStore> store, std::shared_ptr<Support::Executor> executor)
    : store_(std::move(store))
    , executor_(std::move(executor))
{
}

std::vector<AppCore::CallLens> CallLensCache::lenses() const
{
    std::lock_guard guard(lock_);
    return lenses_;
}

void CallLensCache::refresh()
{
    if (!store_ || !executor_)
        return;
    executor_->spawn([weak = weak_from_this()](std::stop_token) {
        const auto self = weak.lock();
        if (!self)
            return;
        std::vector<AppCore::CallLens> read;
        try {
            read = self->store_->lenses();
        } catch (const std::exception& error) {
            Support::Log::error("Corvelle calls: lenses unread: {}", error.what());
        }
        std::lock_guard guard(self->lock_);
        self->lenses_ = std::move(read);
    });
}

std::function<void()> wireCallsPage(const std::shared_ptr<CorvelleUI::CallsViewModel>& calls, CallsPageHooks hooks)
{
    const auto road = hooks.road;
    calls->actions.onRecordToggle = [road] {
        if (const auto strong = road.lock())
            strong->toggleCallRecording(std::nullopt);
    };
    calls->actions.onRetry = [road](const std::string& callID) {
        if (const auto strong = road.lock())
            strong->retryCallProcessing(callID);
    };
    calls->actions.onReanalyze = [road](const std::string& callID, const std::optional<std::string>& lensID) {
        if (const auto strong = road.lock())
            strong->reanalyzeCall(callID, lensID);
    };
    if (hooks.lenses) {
        calls->actions.lenses = [cache = hooks.lenses] { return cache->lenses(); };
        hooks.lenses->refresh();
    }
    if (hooks.copyText)
        calls->actions.copyText = std::move(hooks.copyText);
    if (hooks.googleConnected)
        calls->actions.googleConnected = std::move(hooks.googleConnected);
    if (hooks.sendRecapEmail)
        calls->actions.sendRecapEmail = std::move(hooks.sendRecapEmail);
    return [weak = std::weak_ptr<CorvelleUI::CallsViewModel>(calls), cache = hooks.lenses] {
        if (cache)
            cache->refresh();
        if (const auto strong = weak.lock())
            strong->reload();
    };
}

} // namespace CorvelleApp
