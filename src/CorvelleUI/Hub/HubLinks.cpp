#include "CorvelleUI/Hub/HubLinks.h"

#include <utility>

namespace CorvelleUI {

HubLinks::HubLinks(Actions actions, QObject* parent)
    : QObject(parent)
    , actions_(std::move(actions))
{
}

void HubLinks::openURL(const QUrl& address) const
{
    if (actions_.openURL && address.isValid()) {
        actions_.openURL(address.toString(QUrl::FullyEncoded).toStdString());
    }
}

void HubLinks::createAccount() const
{
    if (actions_.createAccount) {
        actions_.createAccount();
    }
}

void HubLinks::openAccountPage() const
{
    if (actions_.openURL && !actions_.websiteHost.empty()) {
        actions_.openURL("https://" + actions_.websiteHost + "/account");
    }
}

} // namespace CorvelleUI
