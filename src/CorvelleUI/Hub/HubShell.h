#pragma once

#include <functional>

#include "CorvelleUI/Hub/HubSection.h"
#include "Support/Subscription.h"

namespace CorvelleUI {

// What the hub window's manager needs of the hub's shell model: the section shown, navigation
// (which closes an open channel first), and the appearance with its changes. The shell model of
// the hub's own issue implements it; tests give a fake. Main thread only.
class HubShell {
public:
    virtual ~HubShell() = default;
    virtual HubSection section() const = 0;
    virtual void navigate(HubSection section) = 0;
    virtual HubAppearance appearance() const = 0;
    // `changed` gets the current appearance at once and each new one afterwards.
    virtual Support::Subscription observeAppearance(std::function<void(HubAppearance)> changed) = 0;
};

} // namespace CorvelleUI
