#include "DictationCore/InsertionOutcome.h"

namespace DictationCore {

std::string_view toString(InsertionOutcome::Kind kind)
{
    switch (kind) {
    case InsertionOutcome::Kind::inserted:
        return "inserted";
    case InsertionOutcome::Kind::routedToNotepad:
        return "routedToNotepad";
    case InsertionOutcome::Kind::pasteFailed:
        return "pasteFailed";
    }
    return "routedToNotepad";
}

std::optional<InsertionOutcome::Kind> insertionOutcomeKindFromString(std::string_view text)
{
    for (auto kind : { InsertionOutcome::Kind::inserted, InsertionOutcome::Kind::routedToNotepad,
             InsertionOutcome::Kind::pasteFailed }) {
        if (toString(kind) == text) {
            return kind;
        }
    }
    return std::nullopt;
}

} // namespace DictationCore
