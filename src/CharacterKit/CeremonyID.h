#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace CharacterKit {

// The scenes the companion plays in its room. The declared order is the play priority: the
// first is played first.
enum class CeremonyID { firstDictation, baptism, founding, skinUnlock, milestone };

// Every case in declared order.
inline constexpr std::array<CeremonyID, 5> allCeremonyIDs { CeremonyID::firstDictation, CeremonyID::baptism,
    CeremonyID::founding, CeremonyID::skinUnlock, CeremonyID::milestone };

// The raw value ("cer_first_dictation", "cer_baptism", "cer_founding", "cer_skin_unlock",
// "cer_milestone").
std::string toString(CeremonyID id);
// Exactly one of the five raw values; any other text gives no value.
std::optional<CeremonyID> ceremonyIDFromString(std::string_view text);

} // namespace CharacterKit
