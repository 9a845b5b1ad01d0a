#include "CharacterKit/CeremonyID.h"

namespace CharacterKit {

std::string toString(CeremonyID id)
{
    switch (id) {
    case CeremonyID::firstDictation:
        return "cer_first_dictation";
    case CeremonyID::baptism:
        return "cer_baptism";
    case CeremonyID::founding:
        return "cer_founding";
    case CeremonyID::skinUnlock:
        return "cer_skin_unlock";
    case CeremonyID::milestone:
        return "cer_milestone";
    }
    return {};
}

std::optional<CeremonyID> ceremonyIDFromString(std::string_view text)
{
    for (auto id : allCeremonyIDs)
        if (toString(id) == text)
            return id;
    return std::nullopt;
}

} // namespace CharacterKit
