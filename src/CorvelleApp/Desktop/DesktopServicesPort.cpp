#include "CorvelleApp/Desktop/DesktopServicesPort.h"

#include "CorvelleApp/Desktop/DesktopServicesArea.h"
#include "CorvelleUI/Settings/ShareVisibility.h"
#include "CorvelleUI/Settings/UpdateAvailableModel.h"

namespace CorvelleApp {

void DesktopServicesPort::openURL(const Support::Url& url) const
{
    if (const auto services = area()) {
        services->openURL(url);
    }
}

void DesktopServicesPort::openAddress(const std::string& address) const
{
    const auto url = Support::Url::parse(address);
    if (const auto services = area(); url && services) {
        services->openURL(*url);
    }
}

QObject* DesktopServicesPort::updateAvailableModel() const
{
    const auto services = area();
    return services ? services->updateAvailableModel().get() : nullptr;
}

QObject* DesktopServicesPort::shareVisibilityModel() const
{
    const auto services = area();
    return services ? services->shareVisibility().get() : nullptr;
}

} // namespace CorvelleApp
