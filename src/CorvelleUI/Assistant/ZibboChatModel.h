#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Support/Subscription.h"

class QObject;

namespace CorvelleUI {

// The assistant chat's reply phase: thinking (with its status text) or idle.
struct ZibboPhase {
    bool thinking = false;
    std::string status;

    static ZibboPhase idle() { return {}; }
    static ZibboPhase thinkingWith(std::string status) { return { true, std::move(status) }; }
    bool operator==(const ZibboPhase&) const = default;
};

// What the compact assistant overlay needs of the assistant's view model: the selected
// conversation, the reply phase and the reply being revealed, whose observers get the current
// value at once and then every change, on the main thread; and the two ways to open a chat. The
// assistant's own view model implements it; tests give a fake. Main thread only.
class ZibboChatModel {
public:
    virtual ~ZibboChatModel() = default;
    virtual std::optional<std::string> selectedID() const = 0;
    virtual ZibboPhase phase() const = 0;
    virtual std::optional<std::string> revealingMessageID() const = 0;
    virtual Support::Subscription observePhase(std::function<void(const ZibboPhase&)> changed) = 0;
    virtual Support::Subscription observeRevealingMessageID(
        std::function<void(const std::optional<std::string>&)> changed)
        = 0;
    // Selects the conversation and loads its messages.
    virtual void selectConversation(const std::string& id) = 0;
    // Clears the selection and the messages.
    virtual void startNewChat() = 0;
    // The object the overlay's view binds to.
    virtual QObject* viewObject() = 0;
    // The live call's label may have changed: views showing it read it again.
    virtual void refreshLiveLabel() {}
    // The hub's page came on screen: the conversations, folders and messages are read again.
    virtual void reload() {}
    // Starts a turn with the question, as the composer would; false when it is blank or a turn
    // is running.
    virtual bool sendQuestion(const std::string& question) { (void)question; return false; }
    // An e-mail or event draft handed to the desktop did not go through after all: it can be
    // committed again.
    virtual void draftActionFailed(const std::string& draftID) { (void)draftID; }
};

} // namespace CorvelleUI
