#include "CorvelleApp/Permissions/PointOfUsePermission.h"

#include "Support/Log.h"

namespace CorvelleApp {

using State = AppCore::Permissions::State;

namespace {

PermissionAsk askOf(AppCore::Permissions::Kind kind)
{
    switch (kind) {
    case AppCore::Permissions::Kind::microphone:
        return PermissionAsk::mic;
    case AppCore::Permissions::Kind::screen:
        return PermissionAsk::screen;
    case AppCore::Permissions::Kind::accessibility:
        return PermissionAsk::accessibility;
    }
    return PermissionAsk::mic;
}

} // namespace

PointOfUsePermission::PointOfUsePermission(std::shared_ptr<AppCore::Permissions> permissions,
    std::shared_ptr<PermissionAskLatch> latch, std::shared_ptr<Support::Executor> executor, ShowNotice showNotice,
    std::shared_ptr<PermissionRequester> requester)
    : permissions_(std::move(permissions))
    , latch_(std::move(latch))
    , executor_(std::move(executor))
    , showNotice_(std::move(showNotice))
    , requester_(std::move(requester))
{
}

std::vector<PointOfUsePermission::Step> PointOfUsePermission::steps(Kind kind, State state, bool claimed)
{
    if (state == State::granted) {
        return { Step::proceed };
    }
    switch (kind) {
    case Kind::microphone:
        return state == State::notDetermined && !claimed ? std::vector { Step::ask } : std::vector { Step::balloon };
    case Kind::accessibility:
        return !claimed ? std::vector { Step::ask, Step::proceed } : std::vector { Step::balloon, Step::proceed };
    case Kind::screen:
        return !claimed ? std::vector { Step::ask } : std::vector { Step::balloon };
    }
    return { Step::balloon };
}

std::string PointOfUsePermission::noticeText(Kind kind)
{
    switch (kind) {
    case Kind::microphone:
        return "Zib can't hear — check the microphone in Sound Settings.";
    case Kind::accessibility:
        return "Zib can't type here — turn on assistive technologies in Accessibility Settings.";
    case Kind::screen:
        return "Zib can't hear your calls — check the sound output in Sound Settings.";
    }
    return {};
}

std::string PointOfUsePermission::noticeSymbol(Kind kind)
{
    switch (kind) {
    case Kind::microphone:
        return "mic.slash";
    case Kind::accessibility:
        return "keyboard";
    case Kind::screen:
        return "rectangle.on.rectangle.slash";
    }
    return {};
}

bool PointOfUsePermission::ensureMicrophonePermission()
{
    return run(Kind::microphone);
}

void PointOfUsePermission::ensureAccessibilityPermission()
{
    run(Kind::accessibility);
}

bool PointOfUsePermission::ensureScreenRecordingPermission()
{
    return run(Kind::screen);
}

bool PointOfUsePermission::run(Kind kind)
{
    const State state = permissions_->state(kind);
    bool result = false;
    for (const Step step : steps(kind, state, latch_->isClaimed(kind))) {
        switch (step) {
        case Step::ask:
            if (!latch_->claim(kind)) {
                break;
            }
            Support::Log::info("Corvelle permission path=point-of-use ask={}", AppCore::toString(kind));
            // The check never waits for the answer; the next check reads the new state.
            executor_->spawn([permissions = permissions_, requester = requester_, kind](std::stop_token) {
                if (requester) {
                    requester->request(askOf(kind));
                } else {
                    permissions->request(kind);
                }
            });
            break;
        case Step::balloon:
            if (kind == Kind::accessibility && !latch_->notice(kind)) {
                break;
            }
            if (showNotice_) {
                showNotice_(noticeText(kind), noticeSymbol(kind));
            }
            break;
        case Step::proceed:
            result = true;
            break;
        }
    }
    return result;
}

} // namespace CorvelleApp
