#pragma once

#include <memory>

#include "CorvelleApp/AreaPort.h"
#include "CorvelleUI/Hub/HubSection.h"
#include "CorvelleUI/Kit/HubPalette.h"

namespace CorvelleUI {
class LibraryViewModel;
}

namespace CorvelleApp {

class HubArea;
// The sections the accounts ask for (AccountsArea.h).
enum class HubSection;

// What the other areas use of the hub: its palette for the floating panels, the room's
// visibility, the showing of a section, and the library page's model. Before the hub exists
// (and once it is gone) nothing shows and the palette is the day's.
class HubPort final : public AreaPort<HubArea> {
public:
    CorvelleUI::HubPalette palette() const;
    // Whether the hub's window is on screen; on the home section, for `roomOnScreen`.
    bool isVisible() const;
    bool roomOnScreen() const;
    // A visit to the room, as the hub's window manager is told of it.
    void roomOpened() const;
    // Brings the hub forward on `section` (not floating).
    void show(CorvelleUI::HubSection section) const;
    void showForAccount(HubSection section, bool floating) const;
    void talkKeyChanged() const;
    // The library page's model; null before its first show.
    std::shared_ptr<CorvelleUI::LibraryViewModel> libraryPage() const;
};

} // namespace CorvelleApp
