#include "CorvelleApp/Permissions/PermissionRequester.h"

#include "AppCore/Permissions.h"
#include "CorvelleApp/Permissions/PermissionAskLatch.h"

namespace CorvelleApp {

std::string_view toString(PermissionAsk ask)
{
    switch (ask) {
    case PermissionAsk::mic:
        return "mic";
    case PermissionAsk::screen:
        return "screen";
    case PermissionAsk::accessibility:
        return "accessibility";
    case PermissionAsk::calendar:
        return "calendar";
    }
    return {};
}

std::optional<PermissionAsk> permissionAskFromString(std::string_view text)
{
    for (const auto ask :
        { PermissionAsk::mic, PermissionAsk::screen, PermissionAsk::accessibility, PermissionAsk::calendar }) {
        if (toString(ask) == text) {
            return ask;
        }
    }
    return std::nullopt;
}

bool PermissionRequester::request(PermissionAsk ask)
{
    switch (ask) {
    case PermissionAsk::mic:
        return mic();
    case PermissionAsk::screen:
        return screen();
    case PermissionAsk::accessibility:
        return accessibility();
    case PermissionAsk::calendar:
        return calendar();
    }
    return false;
}

SystemPermissionRequester::SystemPermissionRequester(Closures closures)
    : closures_(std::move(closures))
{
}

std::shared_ptr<SystemPermissionRequester> SystemPermissionRequester::forDesktop(
    std::shared_ptr<AppCore::Permissions> permissions, Ask calendar)
{
    using Kind = AppCore::Permissions::Kind;
    const auto ask = [permissions](Kind kind) -> Ask {
        return [permissions, kind] { return permissions && permissions->request(kind); };
    };
    return std::make_shared<SystemPermissionRequester>(Closures {
        .mic = ask(Kind::microphone),
        .screen = ask(Kind::screen),
        .accessibility = ask(Kind::accessibility),
        .calendar = std::move(calendar),
    });
}

bool SystemPermissionRequester::mic()
{
    return run(closures_.mic);
}

bool SystemPermissionRequester::screen()
{
    return run(closures_.screen);
}

bool SystemPermissionRequester::accessibility()
{
    return run(closures_.accessibility);
}

bool SystemPermissionRequester::calendar()
{
    return run(closures_.calendar);
}

PermissionRecorder::PermissionRecorder(std::shared_ptr<PermissionRequester> inner)
    : inner_(std::move(inner))
{
}

bool PermissionRecorder::mic()
{
    return record(PermissionAsk::mic);
}

bool PermissionRecorder::screen()
{
    return record(PermissionAsk::screen);
}

bool PermissionRecorder::accessibility()
{
    return record(PermissionAsk::accessibility);
}

bool PermissionRecorder::calendar()
{
    return record(PermissionAsk::calendar);
}

std::vector<PermissionAsk> PermissionRecorder::asks() const
{
    const std::lock_guard guard(lock_);
    return asks_;
}

bool PermissionRecorder::record(PermissionAsk ask)
{
    {
        const std::lock_guard guard(lock_);
        asks_.push_back(ask);
    }
    return inner_ && inner_->request(ask);
}

std::vector<OnboardingHostPolicy::Step> OnboardingHostPolicy::steps(bool hubVisible)
{
    if (hubVisible) {
        return { Step::present };
    }
    return { Step::showHub, Step::present };
}

bool requestFromOnboarding(PermissionAskLatch& latch, PermissionRequester& requester, PermissionAsk ask)
{
    using Kind = AppCore::Permissions::Kind;
    switch (ask) {
    case PermissionAsk::mic:
        latch.claim(Kind::microphone);
        break;
    case PermissionAsk::screen:
        latch.claim(Kind::screen);
        break;
    case PermissionAsk::accessibility:
        latch.claim(Kind::accessibility);
        break;
    case PermissionAsk::calendar:
        break;
    }
    return requester.request(ask);
}

} // namespace CorvelleApp
