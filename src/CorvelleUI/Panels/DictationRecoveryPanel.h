#pragma once

#include <memory>
#include <optional>
#include <string>

#include "CorvelleUI/BalloonPanel.h"
#include "CorvelleUI/Panels/DictationRecoveryViewModel.h"

namespace CorvelleUI {

// Dictated text that could not be put where it was meant to go, beside the ghost with a way to
// copy it (DictationRecoveryView over a new DictationRecoveryViewModel at every show). It closes
// 0.8 s after a successful copy, after 30 s untouched, or at its cross; after a failed copy it
// stays until closed. Outside the one-balloon rule. Every close the model asks for is bound to
// its own show: a delayed close of an earlier panel never closes a later one. Main thread only.
class DictationRecoveryPanel : public BalloonNotice, public std::enable_shared_from_this<DictationRecoveryPanel> {
public:
    static constexpr double autoDismissSeconds = 30;

    static std::shared_ptr<DictationRecoveryPanel> create(
        BalloonPanel::Services services, RecoveryPasteboard pasteboard);

    // Beside the ghost; with no anchor, centred on the main screen, so the text is never lost.
    // `header` says why the text is offered. `onClosed`, when given, runs once when this show
    // closes at the user's word: the cross, or the close that follows a copy.
    void show(const std::string& text, const std::optional<BalloonAnchor>& anchor,
        const std::string& header = DictationRecoveryViewModel::failedInsertHeader,
        std::function<void()> onClosed = nullptr);
    void dismiss();
    // The model of the panel on screen; null when none is.
    std::shared_ptr<DictationRecoveryViewModel> model() const { return isShowing() ? model_.lock() : nullptr; }

private:
    DictationRecoveryPanel(BalloonPanel::Services services, RecoveryPasteboard pasteboard);

    std::shared_ptr<Support::MainThreadTimers> timers_;
    RecoveryPasteboard pasteboard_;
    std::weak_ptr<DictationRecoveryViewModel> model_;
    std::unique_ptr<Support::OneShotTimer> delayedClose_;
};

} // namespace CorvelleUI
