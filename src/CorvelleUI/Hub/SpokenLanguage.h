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
// one. Loading takes the first set flag in case order (a failed read is an unset flag); saving
// clears every language's flag and sets the chosen one in one grouped write, which answers
// whether it committed and leaves every flag as it was when it failed. Blocks on the store;
// over the in-memory flags a load does not.
struct SpokenLanguageStore {
    std::shared_ptr<Store::ModeStore> store;

    SpokenLanguage load() const;
    // False without a store, or when the write failed (logged).
    bool save(SpokenLanguage language) const;
    // The language hint dictation and the calls hand to the speech service: the saved
    // language's code, none for the detected one.
    std::optional<std::string> hint() const;
};

} // namespace CorvelleUI
