#include "DictationCore/FakeGlobalKeySource.h"

namespace DictationCore {

bool FakeGlobalKeySource::reportsFunctionKey() const
{
    std::lock_guard lock(mutex_);
    return reportsFunctionKey_;
}

Support::Subscription FakeGlobalKeySource::observeModifierChanges(std::function<void(const ModifierEvent&)> listener)
{
    return modifierListeners_.add(std::move(listener)).subscription;
}

Support::Subscription FakeGlobalKeySource::observeKeyDown(std::function<void(std::uint16_t keyCode)> listener)
{
    return keyDownListeners_.add(std::move(listener)).subscription;
}

std::optional<GlobalKeySource::Token> FakeGlobalKeySource::installChordHandler(ChordHandler handler)
{
    std::lock_guard lock(mutex_);
    if (handlerInstallFails_) {
        return std::nullopt;
    }
    auto token = nextToken_++;
    handlers_.emplace_back(token, std::move(handler));
    return token;
}

void FakeGlobalKeySource::removeChordHandler(Token handler)
{
    std::lock_guard lock(mutex_);
    std::erase_if(handlers_, [handler](const auto& entry) { return entry.first == handler; });
}

std::optional<GlobalKeySource::Token> FakeGlobalKeySource::registerChord(
    std::uint32_t keyCode, std::uint32_t modifiers, ChordIdentifier identifier)
{
    std::lock_guard lock(mutex_);
    if (taken_.contains({ keyCode, modifiers })) {
        return std::nullopt;
    }
    for (const auto& [token, registration] : registrations_) {
        if (registration.keyCode == keyCode && registration.modifiers == modifiers) {
            return std::nullopt;
        }
    }
    auto token = nextToken_++;
    registrations_[token] = { keyCode, modifiers, identifier };
    return token;
}

void FakeGlobalKeySource::unregisterChord(Token registration)
{
    std::lock_guard lock(mutex_);
    registrations_.erase(registration);
}

void FakeGlobalKeySource::setReportsFunctionKey(bool reports)
{
    std::lock_guard lock(mutex_);
    reportsFunctionKey_ = reports;
}

void FakeGlobalKeySource::sendModifierEvent(std::uint64_t flags, std::uint16_t keyCode)
{
    modifierListeners_.invokeAll(ModifierEvent { flags, keyCode });
}

void FakeGlobalKeySource::sendKeyDown(std::uint16_t keyCode)
{
    keyDownListeners_.invokeAll(keyCode);
}

void FakeGlobalKeySource::markTaken(std::uint32_t keyCode, std::uint32_t modifiers)
{
    std::lock_guard lock(mutex_);
    taken_.insert({ keyCode, modifiers });
}

void FakeGlobalKeySource::setHandlerInstallFails(bool fails)
{
    std::lock_guard lock(mutex_);
    handlerInstallFails_ = fails;
}

bool FakeGlobalKeySource::pressChord(std::uint32_t keyCode, std::uint32_t modifiers)
{
    return sendChord(keyCode, modifiers, ChordEventKind::pressed);
}

bool FakeGlobalKeySource::releaseChord(std::uint32_t keyCode, std::uint32_t modifiers)
{
    return sendChord(keyCode, modifiers, ChordEventKind::released);
}

bool FakeGlobalKeySource::sendChord(std::uint32_t keyCode, std::uint32_t modifiers, ChordEventKind kind)
{
    std::optional<ChordIdentifier> identifier;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [token, registration] : registrations_) {
            if (registration.keyCode == keyCode && registration.modifiers == modifiers) {
                identifier = registration.identifier;
            }
        }
    }
    if (!identifier) {
        return false;
    }
    return deliver({ identifier, static_cast<int>(kind) });
}

bool FakeGlobalKeySource::deliver(const ChordEvent& event)
{
    std::vector<std::pair<Token, ChordHandler>> handlers;
    {
        std::lock_guard lock(mutex_);
        handlers = handlers_;
    }
    // The handler installed last sees the event first.
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
        if (it->second(event) == HandlerResult::handled) {
            return true;
        }
    }
    return false;
}

std::size_t FakeGlobalKeySource::handlerCount() const
{
    std::lock_guard lock(mutex_);
    return handlers_.size();
}

std::size_t FakeGlobalKeySource::registrationCount() const
{
    std::lock_guard lock(mutex_);
    return registrations_.size();
}

bool FakeGlobalKeySource::isRegistered(std::uint32_t keyCode, std::uint32_t modifiers) const
{
    std::lock_guard lock(mutex_);
    for (const auto& [token, registration] : registrations_) {
        if (registration.keyCode == keyCode && registration.modifiers == modifiers) {
            return true;
        }
    }
    return false;
}

} // namespace DictationCore
