#include "CorvelleApp/Hub/HubPort.h"

#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/Hub/HubArea.h"

namespace CorvelleApp {

CorvelleUI::HubPalette HubPort::palette() const
{
    const auto hub = area();
    return hub ? hub->shell().palette() : CorvelleUI::HubPalette::day();
}

bool HubPort::isVisible() const
{
    const auto hub = area();
    const auto window = hub ? hub->manager()->window() : nullptr;
    return window && window->isVisible();
}

bool HubPort::roomOnScreen() const
{
    const auto hub = area();
    return hub && isVisible() && hub->shell().section() == CorvelleUI::HubSection::home;
}

void HubPort::roomOpened() const
{
    if (const auto hub = area(); hub && hub->manager()->onRoomOpened) {
        hub->manager()->onRoomOpened();
    }
}

void HubPort::show(CorvelleUI::HubSection section) const
{
    if (const auto hub = area()) {
        hub->showHub(section, false);
    }
}

void HubPort::showForAccount(HubSection section, bool floating) const
{
    if (const auto hub = area()) {
        hub->showForAccount(section, floating);
    }
}

void HubPort::talkKeyChanged() const
{
    if (const auto hub = area()) {
        hub->talkKeyChanged();
    }
}

std::shared_ptr<CorvelleUI::LibraryViewModel> HubPort::libraryPage() const
{
    const auto hub = area();
    return hub ? hub->manager()->library() : nullptr;
}

} // namespace CorvelleApp
