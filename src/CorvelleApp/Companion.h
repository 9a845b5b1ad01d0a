#pragma once

#include <functional>
#include <memory>
#include <string>

namespace AppCore {
class CharacterStateHub;
}

namespace CorvelleApp {

class StatusIcon;

// The companion as this desktop shows it: the character's state hub, and the status icon with its
// menu (Quit), where the notices of every area appear while the companion has no panel of its
// own. Built first in the launch, so that every later area can speak through it. UI thread only.
class Companion {
public:
    // `onQuit` runs when the user picks Quit in the status icon's menu.
    explicit Companion(std::function<void()> onQuit);
    ~Companion();
    Companion(const Companion&) = delete;
    Companion& operator=(const Companion&) = delete;

    // One notice: on the status icon where the desktop has a tray, and always as one log line
    // ("Corvelle notice: <text>"). `onClick` runs when the user clicks it.
    void showGuardianNotice(
        const std::string& text, const std::string& symbol, std::function<void()> onClick = nullptr);
    // The status icon's state line.
    void setStatus(const std::string& text);

    // Renders the character's state; shared with whatever drives that state (the dictation road).
    const std::shared_ptr<AppCore::CharacterStateHub>& stateHub() const { return stateHub_; }

private:
    std::unique_ptr<StatusIcon> statusIcon_;
    std::shared_ptr<AppCore::CharacterStateHub> stateHub_;
};

} // namespace CorvelleApp
