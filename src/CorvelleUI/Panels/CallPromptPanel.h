#pragma once

#include <functional>
#include <memory>
#include <string>

#include "CorvelleUI/BalloonPanel.h"

namespace CorvelleUI {

// The prompt that offers to record a call the call radar just noticed: Record, Not now, and
// Don't ask again for this application. Closes itself after 60 s as if declined for now. Main
// thread only; everything it hands out holds it weakly.
class CallPromptPanel : public BalloonNotice, public std::enable_shared_from_this<CallPromptPanel> {
public:
    static constexpr double timeoutSeconds = 60;

    static std::shared_ptr<CallPromptPanel> create(BalloonPanel::Services services)
    {
        return std::shared_ptr<CallPromptPanel>(new CallPromptPanel(std::move(services)));
    }

    // Set by the application before a show; none: the action only closes the prompt.
    std::function<void()> onRecord;
    // Also run when the prompt times out.
    std::function<void()> onNotNow;
    std::function<void()> onDontAsk;
    // The companion's name, read once per show.
    std::function<std::string()> ghostName = [] { return std::string("Zib"); };

    // Replaces what is shown; the timer starts again from 60 s.
    void show(const std::string& appName, const BalloonAnchor& anchor);

private:
    using BalloonNotice::BalloonNotice;
};

} // namespace CorvelleUI
