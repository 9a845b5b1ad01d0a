#pragma once

#include <functional>
#include <memory>

#include "CorvelleUI/BalloonPanel.h"

namespace CorvelleUI {

// The chip offering to have the companion answer a question just put to the user in a call;
// a tap closes it, then runs `onTap`; after 8 s it closes by itself. Main thread only.
class AskOfferChipPanel : public std::enable_shared_from_this<AskOfferChipPanel> {
public:
    static constexpr double timeoutSeconds = 8;

    static std::shared_ptr<AskOfferChipPanel> create(BalloonPanel::Services services);

    std::function<void()> onTap;

    void show(const BalloonAnchor& anchor);
    void dismiss();
    const std::shared_ptr<BalloonPanel>& balloon() const { return balloon_; }

private:
    explicit AskOfferChipPanel(BalloonPanel::Services services);
    std::shared_ptr<BalloonPanel> balloon_;
};

// The one-time hint, at a call recording's start, that jotted keywords become notes after the
// call; a tap closes it, and it closes by itself after 8 s. Main thread only.
class NotesHintPanel {
public:
    static constexpr double timeoutSeconds = 8;

    explicit NotesHintPanel(BalloonPanel::Services services);

    void show(const BalloonAnchor& anchor);
    void dismiss();
    const std::shared_ptr<BalloonPanel>& balloon() const { return balloon_; }

private:
    std::shared_ptr<BalloonPanel> balloon_;
};

} // namespace CorvelleUI
