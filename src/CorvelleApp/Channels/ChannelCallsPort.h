#pragma once

#include "CorvelleApp/AreaPort.h"

namespace CorvelleApp {

class ChannelCallsArea;

// What the ghost menu uses of the calls recorded for a channel: whether the user has channels,
// and the "Record for #channel…" sheet. Made after the menu, and only with channels: before
// then (or without channels) there are none and no sheet opens.
class ChannelCallsPort final : public AreaPort<ChannelCallsArea> {
public:
    bool hasChannels() const;
    void openRecordForChannel() const;
};

} // namespace CorvelleApp
