#pragma once

#include "CorvelleApp/AreaPort.h"

class QObject;

namespace CorvelleApp {

class ChannelsArea;

// What the hub uses of the channels: the channels page's model and the word that the hub is
// showing. Without accounts there are no channels: no model, and the word goes nowhere.
class ChannelsPort final : public AreaPort<ChannelsArea> {
public:
    QObject* viewModel() const;
    void hubShown(bool signedIn) const;
};

} // namespace CorvelleApp
