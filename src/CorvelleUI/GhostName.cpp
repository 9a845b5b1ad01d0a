#include "CorvelleUI/GhostName.h"

#include <array>
#include <string_view>

#include "Store/CompanionStores.h"
#include "Support/Text.h"

namespace CorvelleUI {

namespace {

// Profanity and slurs, six English and seven Portuguese, matched anywhere in the lower-cased
// name.
constexpr std::array<std::string_view, 13> blockedWords {
    "fuck",
    "shit",
    "bitch",
    "cunt",
    "whore",
    "faggot",
    "porra",
    "caralho",
    "merda",
    "buceta",
    "arrombado",
    "viado",
    "cacete",
};

} // namespace

const std::vector<std::string>& GhostName::suggestions()
{
    static const std::vector<std::string> names { "Pip", "Milo", "Juniper", "Biscuit", "Pickle", "Nimbus", "Waffles",
        "Pepper", "Sprout", "Mochi", "Noodle", "Maple", "Olive", "Button", "Ziggy", "Echo", "Socks", "Bean", "Whisper",
        "Puddle", "Clover", "Rascal", "Tofu", "Comet", "Hazel", "Otis", "Luna", "Pumpkin", "Wisp", "Doodle", "Bramble",
        "Sherlock", "Merlin", "Ada", "Newton", "Goose", "Peanut", "Sir Boo", "Figaro", "Houdini" };
    return names;
}

bool GhostName::storeName(Store::IdentityStore& identity, const std::string& proposed)
{
    const auto valid = validate(proposed);
    if (!valid) {
        throw InvalidName();
    }
    bool first = false;
    identity.saveIdentity([&first, name = *valid](AppCore::GhostIdentityRow& row) {
        first = !row.name.has_value();
        row.name = name;
    });
    return first;
}

void GhostName::adopt(const std::string& name)
{
    if (name_ != name) {
        name_ = name;
        Q_EMIT nameChanged();
    }
    if (!isBaptized_) {
        isBaptized_ = true;
        Q_EMIT isBaptizedChanged();
    }
}

GhostName::GhostName(
    std::shared_ptr<Store::IdentityStore> identity, std::optional<std::string> storedName, QObject* parent)
    : QObject(parent)
    , identity_(std::move(identity))
{
    if (storedName) {
        name_ = std::move(*storedName);
        isBaptized_ = true;
    }
}

GhostName::GhostName(std::shared_ptr<Store::IdentityStore> identity, QObject* parent)
    : GhostName(identity, identity ? readStoredName(*identity) : std::nullopt, parent)
{
}

std::optional<std::string> GhostName::readStoredName(Store::IdentityStore& identity)
{
    try {
        return identity.loadIdentity().name;
    } catch (const std::exception&) {
        // An unreadable store shows the companion unnamed; a later rename names it.
        return std::nullopt;
    }
}

std::optional<std::string> GhostName::validate(const std::string& proposed)
{
    const std::string trimmed = Support::Text::trimmed(proposed);
    const std::size_t length = Support::Text::graphemeCount(trimmed);
    if (length < 1 || length > maximumLength) {
        return std::nullopt;
    }
    const std::string lower = Support::Text::lowercased(trimmed);
    for (const auto word : blockedWords) {
        if (lower.find(word) != std::string::npos) {
            return std::nullopt;
        }
    }
    return trimmed;
}

bool GhostName::rename(const std::string& proposed)
{
    const auto valid = validate(proposed);
    if (!valid) {
        throw InvalidName();
    }
    const bool wasBaptized = isBaptized_;
    if (identity_) {
        identity_->saveIdentity([name = *valid](AppCore::GhostIdentityRow& row) { row.name = name; });
    }
    if (name_ != *valid) {
        name_ = *valid;
        Q_EMIT nameChanged();
    }
    if (!isBaptized_) {
        isBaptized_ = true;
        Q_EMIT isBaptizedChanged();
    }
    return !wasBaptized;
}

} // namespace CorvelleUI
