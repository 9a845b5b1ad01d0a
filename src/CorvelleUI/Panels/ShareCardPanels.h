#pragma once

#include <functional>
#include <memory>
#include <string>

#include "CorvelleUI/BalloonPanel.h"

namespace CorvelleUI {

// The three cards that follow a call recorded for a team channel. None keeps a callback: the
// action given to a show is captured by that show alone. Main thread only.

// Offers to share the recorded call with the channel; stays until Share, Not now, a newer offer
// or the application closes it.
class ShareOfferCardPanel : public BalloonNotice {
public:
    explicit ShareOfferCardPanel(BalloonPanel::Services services)
        : BalloonNotice(std::move(services))
    {
    }
    // Share closes the card, then runs `share`; Not now only closes it.
    void show(const std::string& label, std::function<void()> share, const BalloonAnchor& anchor);
    void close() { dismiss(); }
};

// Says that the call was shared and offers to undo it for 10 s.
class SharedUndoCardPanel : public BalloonNotice {
public:
    static constexpr double timeoutSeconds = 10;
    explicit SharedUndoCardPanel(BalloonPanel::Services services)
        : BalloonNotice(std::move(services))
    {
    }
    // `label` normally ends with the undo suffix, which the card replaces by its own button.
    void show(const std::string& label, std::function<void()> undo, const BalloonAnchor& anchor);
};

// Says that the undo failed, for 6 s; a tap closes it.
class UndoFailedPinPanel : public BalloonNotice {
public:
    static constexpr double timeoutSeconds = 6;
    explicit UndoFailedPinPanel(BalloonPanel::Services services)
        : BalloonNotice(std::move(services))
    {
    }
    void show(const std::string& text, const BalloonAnchor& anchor);
};

} // namespace CorvelleUI
