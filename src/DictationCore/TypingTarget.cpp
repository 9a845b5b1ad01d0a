#include "DictationCore/TypingTarget.h"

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

} // namespace DictationCore
