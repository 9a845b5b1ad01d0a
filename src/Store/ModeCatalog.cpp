#include "Store/ModeCatalog.h"

#include <set>
#include <utility>

#include "AppCore/BuiltinModes.h"
#include "AppCore/ModeResolver.h"
#include "Support/Text.h"
#include "Support/Uuid.h"

namespace Store {

namespace {

// The comparable form of a name: lower case, canonically composed.
std::string nameKey(const std::string& name)
{
    return Support::Text::nfc(Support::Text::lowercased(name));
}

} // namespace

const char* ModeCatalog::CatalogError::what() const noexcept
{
    switch (kind_) {
    case Kind::builtinIsReadOnly:
        return "builtinIsReadOnly";
    case Kind::modeNotFound:
        return "modeNotFound";
    }
    return "CatalogError";
}

ModeCatalog::ModeCatalog(std::shared_ptr<ModeStore> store)
    : store(std::move(store))
{
    seedSuggestedMappings();
    reload();
}

void ModeCatalog::seedSuggestedMappings()
{
    if (store->isFlagSet(seededFlag))
        return;
    const auto existing = store->appMappings();
    for (const auto& [bundleID, modeID] : AppCore::BuiltinModes::defaultAppMappings()) {
        if (!existing.contains(bundleID))
            store->setAppMapping(bundleID, modeID);
    }
    // Set only once every missing pair is written, so a seeding cut short is finished next time.
    store->setFlag(seededFlag);
}

void ModeCatalog::reload()
{
    auto storedMappings = store->appMappings();
    mappings.set(storedMappings);
    auto modes = store->userModes();
    for (auto& mode : modes) {
        mode.appMapping.clear();
        for (const auto& [bundleID, modeID] : storedMappings) { // a std::map: ascending bundle ids
            if (modeID == mode.id)
                mode.appMapping.push_back(bundleID);
        }
    }
    userModes.set(std::move(modes));
}

ModeCatalog::Snapshot ModeCatalog::readSnapshot(ModeStore& store)
{
    Snapshot snapshot;
    snapshot.mappings = store.appMappings();
    snapshot.userModes = store.userModes();
    for (auto& mode : snapshot.userModes) {
        mode.appMapping.clear();
        for (const auto& [bundleID, modeID] : snapshot.mappings) {
            if (modeID == mode.id)
                mode.appMapping.push_back(bundleID);
        }
    }
    return snapshot;
}

AppCore::Mode ModeCatalog::create(const std::string& name, const std::string& template_, AppCore::ModeWeight weight,
    const std::optional<std::string>& defaultTone)
{
    AppCore::Mode mode(
        Support::newUuidString(), uniqueName(name), template_, weight, defaultTone, {}, AppCore::Mode::Scope::user);
    store->saveMode(mode);
    reload();
    return mode;
}

AppCore::Mode ModeCatalog::duplicate(const std::string& id)
{
    auto source = mode(id);
    if (!source)
        throw CatalogError(CatalogError::Kind::modeNotFound);
    AppCore::Mode copy(Support::newUuidString(), uniqueName(source->name + " Copy"), source->template_, source->weight,
        source->defaultTone, {}, AppCore::Mode::Scope::user);
    store->saveMode(copy);
    reload();
    return copy;
}

void ModeCatalog::update(const AppCore::Mode& mode)
{
    if (AppCore::BuiltinModes::isBuiltinID(mode.id))
        throw CatalogError(CatalogError::Kind::builtinIsReadOnly);
    if (!hasUserMode(mode.id))
        throw CatalogError(CatalogError::Kind::modeNotFound);
    auto edited = mode;
    edited.scope = AppCore::Mode::Scope::user;
    store->saveMode(edited);
    reload();
}

void ModeCatalog::delete_(const std::string& id)
{
    if (AppCore::BuiltinModes::isBuiltinID(id))
        throw CatalogError(CatalogError::Kind::builtinIsReadOnly);
    if (!hasUserMode(id))
        throw CatalogError(CatalogError::Kind::modeNotFound);
    store->deleteMode(id);
    if (sessionOverrideID.value() == id)
        sessionOverrideID.set(std::nullopt);
    reload();
}

std::optional<std::string> ModeCatalog::map(const std::string& bundleID, const std::string& modeID)
{
    std::optional<std::string> earlier;
    {
        const auto current = mappings.value();
        if (auto mapped = current.find(bundleID); mapped != current.end())
            earlier = mapped->second;
    }
    store->setAppMapping(bundleID, modeID);
    reload();
    if (!earlier || *earlier == modeID)
        return std::nullopt;
    if (auto earlierMode = mode(*earlier))
        return earlierMode->name;
    return std::nullopt;
}

void ModeCatalog::unmap(const std::string& bundleID)
{
    store->removeAppMapping(bundleID);
    reload();
}

std::optional<AppCore::Mode> ModeCatalog::mode(const std::string& id) const
{
    if (auto builtin = AppCore::BuiltinModes::mode(id))
        return builtin;
    for (auto& userMode : userModes.value()) {
        if (Support::Text::canonicallyEqual(userMode.id, id))
            return std::move(userMode);
    }
    return std::nullopt;
}

std::vector<std::string> ModeCatalog::bundleIDs(const std::string& modeID) const
{
    std::vector<std::string> bundles;
    for (const auto& [bundleID, mappedModeID] : mappings.value()) { // ascending already
        if (mappedModeID == modeID)
            bundles.push_back(bundleID);
    }
    return bundles;
}

std::vector<AppCore::Mode> ModeCatalog::allModes() const
{
    auto all = AppCore::BuiltinModes::all();
    for (auto& userMode : userModes.value())
        all.push_back(std::move(userMode));
    return all;
}

ModeCatalog::ResolutionInputs ModeCatalog::resolutionInputs() const
{
    ResolutionInputs inputs;
    inputs.overrideID = sessionOverrideID.value();
    inputs.mappings = mappings.value();
    inputs.userModes = userModes.value();
    return inputs;
}

AppCore::Mode ModeCatalog::resolve(const std::optional<std::string>& bundleID) const
{
    const auto inputs = resolutionInputs();
    return AppCore::ModeResolver::resolve(bundleID, inputs.overrideID, inputs.mappings, inputs.userModes);
}

std::string ModeCatalog::uniqueName(const std::string& wanted) const
{
    return uniqueNameAmong(wanted, userModes.value());
}

std::string ModeCatalog::uniqueNameAmong(const std::string& wanted, const std::vector<AppCore::Mode>& userModes)
{
    std::set<std::string> taken;
    for (const auto& existing : AppCore::BuiltinModes::all())
        taken.insert(nameKey(existing.name));
    for (const auto& existing : userModes)
        taken.insert(nameKey(existing.name));
    if (!taken.contains(nameKey(wanted)))
        return wanted;
    for (int number = 2;; ++number) {
        auto candidate = wanted + " " + std::to_string(number);
        if (!taken.contains(nameKey(candidate)))
            return candidate;
    }
}

bool ModeCatalog::hasUserMode(const std::string& id) const
{
    for (const auto& userMode : userModes.value()) {
        if (userMode.id == id)
            return true;
    }
    return false;
}

} // namespace Store
