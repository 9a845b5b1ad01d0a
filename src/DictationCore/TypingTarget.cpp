#include "DictationCore/TypingTarget.h"

#include "AppCore/KnownApplications.h"

namespace DictationCore {

bool TypingTarget::belongs(std::optional<pid_t> elementProcess, std::optional<pid_t> activeProcess)
{
    return elementProcess && activeProcess && *elementProcess == *activeProcess;
}

TypingTarget::Verdict TypingTarget::verdict(const Facts& facts)
{
    if (!facts.activeWindow) {
        return Verdict::moved;
    }
    if (facts.hasElement && belongs(facts.elementProcess, facts.activeProcess)) {
        return Verdict::field;
    }
    if (facts.takeWindow && *facts.takeWindow == *facts.activeWindow) {
        return Verdict::window;
    }
    return Verdict::moved;
}

bool TerminalPaste::pastesPrimarySelection(const std::optional<std::string>& identifier)
{
    return identifier
        && AppCore::KnownApplications::has(*identifier, AppCore::KnownApplication::Trait::pastesPrimarySelection);
}

DictationCore::KeyEventSynthesizer::PasteChord TerminalPaste::chord(const std::optional<std::string>& identifier)
{
    using Chord = DictationCore::KeyEventSynthesizer::PasteChord;
    return pastesPrimarySelection(identifier) ? Chord::shiftInsert : Chord::controlShiftV;
}

} // namespace DictationCore
