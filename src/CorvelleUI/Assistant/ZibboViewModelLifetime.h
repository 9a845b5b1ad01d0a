#pragma once

#include "CorvelleUI/Assistant/ZibboViewModel.h"
#include "Support/AsyncFlow.h"

namespace CorvelleUI {

// What the work on the executor reaches a view model through: gone with the instance, so that
// a late result lands nowhere. Each load of the selected conversation is a new generation.
struct ZibboViewModel::Lifetime {
    ZibboViewModel* model = nullptr;
    Support::Generation selection;
    Support::Generation title;
};

} // namespace CorvelleUI
