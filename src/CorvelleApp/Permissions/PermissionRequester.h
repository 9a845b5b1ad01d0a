#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace AppCore {
class Permissions;
}

namespace CorvelleApp {

class PermissionAskLatch;

// One desktop prompt the application may show; the unit of the ask latch and of the recorder.
enum class PermissionAsk { mic, screen, accessibility, calendar };
std::string_view toString(PermissionAsk ask);
std::optional<PermissionAsk> permissionAskFromString(std::string_view text);

// Shows the desktop's prompt for one permission and answers whether it is granted afterwards.
// Every operation blocks until the answer is known: call it off the UI thread.
class PermissionRequester {
public:
    virtual ~PermissionRequester() = default;
    virtual bool mic() = 0;
    virtual bool screen() = 0;
    virtual bool accessibility() = 0;
    virtual bool calendar() = 0;

    // The operation of `ask`.
    bool request(PermissionAsk ask);
};

// The application's requester: each operation runs the closure it was given. A missing closure
// answers false.
class SystemPermissionRequester final : public PermissionRequester {
public:
    using Ask = std::function<bool()>;
    struct Closures {
        Ask mic;
        Ask screen;
        Ask accessibility;
        Ask calendar;
    };

    explicit SystemPermissionRequester(Closures closures);
    // The desktop's own asks: the microphone, the system audio and accessibility through
    // `permissions`; `calendar` is the calendar writer's write-access ask (none answers false).
    static std::shared_ptr<SystemPermissionRequester> forDesktop(
        std::shared_ptr<AppCore::Permissions> permissions, Ask calendar);

    bool mic() override;
    bool screen() override;
    bool accessibility() override;
    bool calendar() override;

private:
    static bool run(const Ask& ask) { return ask ? ask() : false; }
    Closures closures_;
};

// Records which asks were made, in call order, and passes each to `inner`. Any thread; the lock
// is held only while recording, never across the inner ask.
class PermissionRecorder final : public PermissionRequester {
public:
    explicit PermissionRecorder(std::shared_ptr<PermissionRequester> inner);

    bool mic() override;
    bool screen() override;
    bool accessibility() override;
    bool calendar() override;

    std::vector<PermissionAsk> asks() const;

private:
    bool record(PermissionAsk ask);

    std::shared_ptr<PermissionRequester> inner_;
    mutable std::mutex lock_;
    std::vector<PermissionAsk> asks_;
};

// The first-run tour's ask for `ask`: its kind is claimed in `latch` first, so that a later
// point-of-use check shows its notice instead of prompting again, then `requester` asks. The
// calendar is no kind of the latch and claims nothing. Blocks: call it off the UI thread.
bool requestFromOnboarding(PermissionAskLatch& latch, PermissionRequester& requester, PermissionAsk ask);

// How the onboarding sequence is put on screen: through the hub, opened first when it is not
// visible yet.
struct OnboardingHostPolicy {
    enum class Step { showHub, present };
    static std::vector<Step> steps(bool hubVisible);
};

} // namespace CorvelleApp
