#include "CorvelleApp/Channels/ChannelsPort.h"

#include "CorvelleApp/Channels/ChannelsArea.h"
#include "CorvelleUI/Channels/ChannelsViewModel.h"

namespace CorvelleApp {

QObject* ChannelsPort::viewModel() const
{
    const auto channels = area();
    return channels ? channels->viewModel().get() : nullptr;
}

void ChannelsPort::hubShown(bool signedIn) const
{
    if (const auto channels = area()) {
        channels->hubShown(signedIn);
    }
}

} // namespace CorvelleApp
