#include "CorvelleApp/Accounts/AccountsPort.h"

#include "AccountKit/SupabaseAuthClient.h"
#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleUI/Hub/AccountModel.h"

namespace CorvelleApp {

CorvelleUI::AccountModel* AccountsPort::model() const
{
    const auto accounts = area();
    return accounts ? accounts->model().get() : nullptr;
}

void AccountsPort::createAccountOnWebsite() const
{
    if (const auto accounts = area()) {
        accounts->createAccountOnWebsite();
    }
}

std::optional<std::string> AccountsPort::signedInUserID() const
{
    const auto accounts = area();
    if (!accounts || !accounts->model() || !accounts->model()->isSignedIn()) {
        return std::nullopt;
    }
    // The session's copy in memory, read at the launch or kept at the sign-in.
    const auto session = accounts->authClient()->currentSession();
    return session ? std::optional<std::string>(session->userID) : std::nullopt;
}

} // namespace CorvelleApp
