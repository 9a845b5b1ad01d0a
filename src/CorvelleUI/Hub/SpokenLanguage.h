#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Store/ModeStore.h"

namespace CorvelleUI {

// The language the user speaks: detected, or one of six.
enum class SpokenLanguage { automatic, pt, en, es, fr, de, it };

inline constexpr std::array<SpokenLanguage, 7> allSpokenLanguages { SpokenLanguage::automatic, SpokenLanguage::pt,
    SpokenLanguage::en, SpokenLanguage::es, SpokenLanguage::fr, SpokenLanguage::de, SpokenLanguage::it };

// "auto", "pt", "en", …
std::string_view toString(SpokenLanguage language);
// An exact, case-sensitive match of a raw value.
std::optional<SpokenLanguage> spokenLanguageFromString(std::string_view raw);
// Each language's own name ("Português", "Deutsch", …); "Auto" for the detected one.
std::string_view displayName(SpokenLanguage language);
// The raw value; none for the detected one.
std::optional<std::string> languageCode(SpokenLanguage language);
// "spoken.lang." and the raw value; none for the detected one.
std::optional<std::string> flagKey(SpokenLanguage language);

// The spoken language as one flag of the store's flag table per language, none for the detected
// one. Loading takes the first set flag in case order; saving clears every language's flag and
// sets the chosen one. Store failures never reach the caller (a failed read is an unset flag).
// Blocks on the store.
struct SpokenLanguageStore {
    std::shared_ptr<Store::ModeStore> store;

    SpokenLanguage load() const;
    void save(SpokenLanguage language) const;
};

} // namespace CorvelleUI
