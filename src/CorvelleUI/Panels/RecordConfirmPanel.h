#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvelleUI/BalloonPanel.h"
#include "CorvelleUI/Panels/RecordConfirmCopy.h"

namespace CorvelleUI {

// The confirmation asked before a call recording starts or stops from the record action. Its
// three states are told by `showingKind`: none (hidden), start or stop showing. Its actions, its
// 15-second timer (which counts as the secondary choice), the next show and the application's
// dismissal all pass through `dismiss`. Main thread only; everything it hands out holds it
// weakly.
class RecordConfirmPanel : public BalloonNotice, public std::enable_shared_from_this<RecordConfirmPanel> {
public:
    static constexpr double timeoutSeconds = 15;

    static std::shared_ptr<RecordConfirmPanel> create(BalloonPanel::Services services)
    {
        return std::shared_ptr<RecordConfirmPanel>(new RecordConfirmPanel(std::move(services)));
    }

    // Start (or stop) the recording; none: the button only closes the balloon.
    std::function<void()> onPrimary;
    // The declining action; also run when the confirmation times out.
    std::function<void()> onSecondary;
    std::function<std::string()> ghostName = [] { return std::string("Zib"); };

    // `appName` none asks about the system audio; an empty name is still a name.
    void show(RecordConfirmKind kind, const std::optional<std::string>& appName, const BalloonAnchor& anchor);
    // Closes the balloon and forgets its kind.
    void dismiss();
    std::optional<RecordConfirmKind> showingKind() const;

private:
    using BalloonNotice::BalloonNotice;
    // Wraps a callback field so that the kind is forgotten before it runs (the balloon has just
    // been dismissed by its action or its timer).
    std::function<void()> afterDismissal(std::function<void()> RecordConfirmPanel::*field);

    std::optional<RecordConfirmKind> showingKind_;
};

} // namespace CorvelleUI
