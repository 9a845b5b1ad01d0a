#include "CorvelleUI/Hub/SpokenLanguage.h"

#include <exception>
#include <utility>
#include <vector>

#include "Support/Log.h"

namespace CorvelleUI {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> names { {
    { "auto", "Auto" },
    { "pt", "Português" },
    { "en", "English" },
    { "es", "Español" },
    { "fr", "Français" },
    { "de", "Deutsch" },
    { "it", "Italiano" },
} };

} // namespace

std::string_view toString(SpokenLanguage language)
{
    return names.at(static_cast<std::size_t>(language)).first;
}

std::optional<SpokenLanguage> spokenLanguageFromString(std::string_view raw)
{
    for (const SpokenLanguage language : allSpokenLanguages) {
        if (toString(language) == raw) {
            return language;
        }
    }
    return std::nullopt;
}

std::string_view displayName(SpokenLanguage language)
{
    return names.at(static_cast<std::size_t>(language)).second;
}

std::optional<std::string> languageCode(SpokenLanguage language)
{
    if (language == SpokenLanguage::automatic) {
        return std::nullopt;
    }
    return std::string(toString(language));
}

std::optional<std::string> flagKey(SpokenLanguage language)
{
    if (language == SpokenLanguage::automatic) {
        return std::nullopt;
    }
    return "spoken.lang." + std::string(toString(language));
}

SpokenLanguage SpokenLanguageStore::load() const
{
    if (!store) {
        return SpokenLanguage::automatic;
    }
    for (const SpokenLanguage language : allSpokenLanguages) {
        const auto key = flagKey(language);
        if (!key) {
            continue;
        }
        try {
            if (store->isFlagSet(*key)) {
                return language;
            }
        } catch (const std::exception& error) {
            Support::Log::error("Corvelle hub: spoken language flag read failed key={}: {}", *key, error.what());
        }
    }
    return SpokenLanguage::automatic;
}

bool SpokenLanguageStore::save(SpokenLanguage language) const
{
    if (!store) {
        return false;
    }
    std::vector<std::string> clear;
    for (const SpokenLanguage each : allSpokenLanguages) {
        if (auto key = flagKey(each)) {
            clear.push_back(std::move(*key));
        }
    }
    try {
        store->writeFlags(clear, flagKey(language));
        return true;
    } catch (const std::exception& error) {
        Support::Log::error("Corvelle hub: spoken language flags write failed: {}", error.what());
        return false;
    }
}

std::optional<std::string> SpokenLanguageStore::hint() const
{
    return languageCode(load());
}

} // namespace CorvelleUI
