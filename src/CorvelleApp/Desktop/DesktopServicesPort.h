#pragma once

#include <string>

#include "CorvelleApp/AreaPort.h"
#include "Support/Url.h"

class QObject;

namespace CorvelleApp {

class DesktopServicesArea;

// What the other areas use of the desktop's services: the opening of an address in the
// desktop's handler, and the update and screen-sharing models the hub and the settings show.
// Before the services exist nothing opens and there is no model.
class DesktopServicesPort final : public AreaPort<DesktopServicesArea> {
public:
    void openURL(const Support::Url& url) const;
    // An address as the hub's pages give it; one that does not parse opens nothing.
    void openAddress(const std::string& address) const;
    QObject* updateAvailableModel() const;
    QObject* shareVisibilityModel() const;
};

} // namespace CorvelleApp
