#pragma once

#include <optional>
#include <string>

#include "CorvelleApp/AreaPort.h"

namespace CorvelleUI {
class AccountModel;
}

namespace CorvelleApp {

class AccountsArea;

// What the other areas use of the accounts: the account's model for the hub's pages and the
// settings, the account creation on the website, and the signed-in user for the tour. Without a
// backend there are no accounts: no model, nobody signed in.
class AccountsPort final : public AreaPort<AccountsArea> {
public:
    CorvelleUI::AccountModel* model() const;
    void createAccountOnWebsite() const;
    // The signed-in user's id, from the session's copy in memory; none when nobody is signed in.
    std::optional<std::string> signedInUserID() const;
};

} // namespace CorvelleApp
