#pragma once

#include <functional>

#include "CorvelleUI/Calls/CallItem.h"

namespace CorvelleUI {

class CallsViewModel;

// What a section of a call's page reads of the page, at each use: its call and its calls
// model, each null for none.
struct CallPageSource {
    std::function<const CallItem*()> call;
    std::function<CallsViewModel*()> calls;
};

} // namespace CorvelleUI
