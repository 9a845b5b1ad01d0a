#pragma once

#include <functional>
#include <memory>

#include "CorvelleUI/BalloonPanel.h"

namespace CorvelleUI {

// The chip offering to have the companion answer a question just put to the user in a call;
// a tap closes it, then runs `onTap`; after 8 s it closes by itself. Main thread only.
class AskOfferChipPanel : public BalloonNotice, public std::enable_shared_from_this<AskOfferChipPanel> {
public:
    static constexpr double timeoutSeconds = 8;

    static std::shared_ptr<AskOfferChipPanel> create(BalloonPanel::Services services)
    {
        return std::shared_ptr<AskOfferChipPanel>(new AskOfferChipPanel(std::move(services)));
    }

    std::function<void()> onTap;

    void show(const BalloonAnchor& anchor);

private:
    using BalloonNotice::BalloonNotice;
};

// The one-time hint, at a call recording's start, that jotted keywords become notes after the
// call; a tap closes it, and it closes by itself after 8 s. Main thread only.
class NotesHintPanel : public BalloonNotice {
public:
    static constexpr double timeoutSeconds = 8;

    explicit NotesHintPanel(BalloonPanel::Services services)
        : BalloonNotice(std::move(services))
    {
    }

    void show(const BalloonAnchor& anchor);
};

} // namespace CorvelleUI
