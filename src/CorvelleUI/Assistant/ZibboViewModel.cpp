#include "CorvelleUI/Assistant/ZibboViewModel.h"

#include <utility>

#include "CorvelleUI/Assistant/ZibboViewModelLifetime.h"

namespace CorvelleUI {

ZibboViewModel::ZibboViewModel(DraftActions actions, QObject* parent)
    : ZibboViewModel(std::move(actions), Services {}, parent)
{
}

// The turn still running is asked to stop; its result and its status texts land nowhere.
ZibboViewModel::~ZibboViewModel()
{
    turn_.requestStop();
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_ZibboViewModel.cpp"
