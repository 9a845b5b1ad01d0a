#include "AppCore/ModeResolver.h"

#include "AppCore/BuiltinModes.h"
#include "Support/Text.h"

namespace AppCore::ModeResolver {

namespace {

std::optional<Mode> lookUp(const std::string& id, const std::vector<Mode>& userModes)
{
    if (auto builtin = BuiltinModes::mode(id))
        return builtin;
    for (const auto& mode : userModes) {
        if (Support::Text::canonicallyEqual(mode.id, id))
            return mode;
    }
    return std::nullopt;
}

// Identifiers compare as texts; the exact key is tried first, a canonically equal one after.
const std::string* mappedModeID(const std::string& bundleID, const std::map<std::string, std::string>& mappings)
{
    if (auto exact = mappings.find(bundleID); exact != mappings.end())
        return &exact->second;
    for (const auto& [key, modeID] : mappings) {
        if (Support::Text::canonicallyEqual(key, bundleID))
            return &modeID;
    }
    return nullptr;
}

} // namespace

Mode resolve(const std::optional<std::string>& bundleID, const std::optional<std::string>& overrideID,
    const std::map<std::string, std::string>& mappings, const std::vector<Mode>& userModes)
{
    if (overrideID) {
        // A stale override (its mode deleted) must not fall through to the application's mapping.
        if (auto mode = lookUp(*overrideID, userModes))
            return *mode;
        return BuiltinModes::cleanup();
    }
    if (bundleID) {
        if (const auto* modeID = mappedModeID(*bundleID, mappings)) {
            if (auto mode = lookUp(*modeID, userModes))
                return *mode;
        }
    }
    return BuiltinModes::cleanup();
}

} // namespace AppCore::ModeResolver
