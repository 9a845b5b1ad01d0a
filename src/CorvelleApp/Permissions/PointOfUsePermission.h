#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppCore/Permissions.h"
#include "CorvelleApp/Permissions/PermissionAskLatch.h"
#include "CorvelleApp/Permissions/PermissionRequester.h"
#include "Support/Executor.h"

namespace CorvelleApp {

// Asks for a permission where it is needed (the microphone when a take starts, accessibility
// when text is about to be inserted), never at launch; each kind's desktop prompt at most once
// per launch, a notice afterwards. Runs on the UI thread and never waits for a prompt: the ask
// runs on the executor and its answer is seen by the next check.
class PointOfUsePermission {
public:
    using Kind = AppCore::Permissions::Kind;
    enum class Step { ask, balloon, proceed };

    // Shows a notice (text, symbol name) next to the companion; UI thread.
    using ShowNotice = std::function<void(const std::string& text, const std::string& symbol)>;

    // An ask goes to `requester` when there is one, else straight to `permissions`.
    PointOfUsePermission(std::shared_ptr<AppCore::Permissions> permissions, std::shared_ptr<PermissionAskLatch> latch,
        std::shared_ptr<Support::Executor> executor, ShowNotice showNotice,
        std::shared_ptr<PermissionRequester> requester = nullptr);

    // The steps for a kind in a state, given whether its prompt was already asked for.
    static std::vector<Step> steps(Kind kind, AppCore::Permissions::State state, bool claimed);
    static std::string noticeText(Kind kind);
    static std::string noticeSymbol(Kind kind);

    // True when the take may start.
    bool ensureMicrophonePermission();
    // Never blocks a take.
    void ensureAccessibilityPermission();
    // True when a call recording may start.
    bool ensureScreenRecordingPermission();

private:
    bool run(Kind kind);

    std::shared_ptr<AppCore::Permissions> permissions_;
    std::shared_ptr<PermissionAskLatch> latch_;
    std::shared_ptr<Support::Executor> executor_;
    ShowNotice showNotice_;
    std::shared_ptr<PermissionRequester> requester_;
};

} // namespace CorvelleApp
