#pragma once

#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "DictationCore/GlobalKeySource.h"
#include "Support/CallbackList.h"

namespace DictationCore {

// Desktop keys driven by tests and the smoke harness. The thread that calls the `send...` and
// `press...` controls plays the UI thread: listeners and handlers run on it.
class FakeGlobalKeySource final : public GlobalKeySource {
public:
    bool reportsFunctionKey() const override;
    Support::Subscription observeModifierChanges(std::function<void(const ModifierEvent&)> listener) override;
    Support::Subscription observeKeyDown(std::function<void(std::uint16_t keyCode)> listener) override;
    std::optional<Token> installChordHandler(ChordHandler handler) override;
    void removeChordHandler(Token handler) override;
    std::optional<Token> registerChord(
        std::uint32_t keyCode, std::uint32_t modifiers, ChordIdentifier identifier) override;
    void unregisterChord(Token registration) override;

    // --- Test controls ------------------------------------------------------------------------
    void setReportsFunctionKey(bool reports);
    // One change of the modifier keys as the desktop reports it (a repeat is the same event sent
    // again).
    void sendModifierEvent(std::uint64_t flags, std::uint16_t keyCode);
    void sendKeyDown(std::uint16_t keyCode);
    // Another application owns this chord: registering it fails.
    void markTaken(std::uint32_t keyCode, std::uint32_t modifiers);
    void setHandlerInstallFails(bool fails);
    // The user presses (or releases) the chord: the event goes to the handlers when the chord is
    // registered. Returns whether a handler took it (false also when the chord is not ours).
    bool pressChord(std::uint32_t keyCode, std::uint32_t modifiers);
    bool releaseChord(std::uint32_t keyCode, std::uint32_t modifiers);
    // Offers a raw event to the handlers, as a foreign registration's event would reach them.
    bool deliver(const ChordEvent& event);
    std::size_t handlerCount() const;
    std::size_t registrationCount() const;
    bool isRegistered(std::uint32_t keyCode, std::uint32_t modifiers) const;

private:
    struct Registration {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        ChordIdentifier identifier;
    };
    mutable std::mutex mutex_;
    bool reportsFunctionKey_ = false;
    bool handlerInstallFails_ = false;
    Token nextToken_ = 1;
    std::vector<std::pair<Token, ChordHandler>> handlers_;
    std::map<Token, Registration> registrations_;
    std::set<std::pair<std::uint32_t, std::uint32_t>> taken_;
    Support::CallbackList<ModifierEvent> modifierListeners_;
    Support::CallbackList<std::uint16_t> keyDownListeners_;
    bool sendChord(std::uint32_t keyCode, std::uint32_t modifiers, ChordEventKind kind);
};

} // namespace DictationCore
