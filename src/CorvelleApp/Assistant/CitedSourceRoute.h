#pragma once

#include <functional>
#include <memory>

#include "CorvelleUI/Hub/HubSection.h"
#include "Store/ChatRecords.h"

namespace CorvelleUI {
class CallsViewModel;
class LibraryViewModel;
} // namespace CorvelleUI

namespace CorvelleApp {

// Where a recording cited by an assistant reply opens: the hub on its kind's section, the
// section's page asked to reveal it. A recording deleted since the reply was written opens its
// section with nothing selected. Either model may be missing (not made yet); the hub still opens.
struct CitedSourceTargets {
    std::function<void(CorvelleUI::HubSection)> showHub;
    std::function<std::shared_ptr<CorvelleUI::LibraryViewModel>()> library;
    std::function<std::shared_ptr<CorvelleUI::CallsViewModel>()> calls;
};

void openCitedSource(const Store::ZibboSource& source, const CitedSourceTargets& targets);

} // namespace CorvelleApp
