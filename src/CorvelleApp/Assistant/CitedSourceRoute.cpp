#include "CorvelleApp/Assistant/CitedSourceRoute.h"

#include "CorvelleUI/Calls/CallsViewModel.h"
#include "CorvelleUI/Library/LibraryViewModel.h"

namespace CorvelleApp {

void openCitedSource(const Store::ZibboSource& source, const CitedSourceTargets& targets)
{
    const auto show = [&targets](CorvelleUI::HubSection section) {
        if (targets.showHub)
            targets.showHub(section);
    };
    const auto id = QString::fromStdString(source.id);
    if (source.kind == "note") {
        show(CorvelleUI::HubSection::notepad);
    } else if (source.kind == "call") {
        // The calls page opens the call once the model has found its page.
        if (const auto calls = targets.calls ? targets.calls() : nullptr)
            calls->reveal(id);
        show(CorvelleUI::HubSection::calls);
    } else {
        show(CorvelleUI::HubSection::library);
        if (const auto library = targets.library ? targets.library() : nullptr)
            library->reveal(id);
    }
}

} // namespace CorvelleApp
