#pragma once

#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleUI/Panels/HandoffConfirmationPanel.h"

namespace CorvelleApp {

// The hand-off question in the program's own window (CorvelleUI's panel). UI thread only.
class QuickHandoffConfirmation final : public HandoffConfirmation {
public:
    void ask(const std::string& email, const std::optional<std::string>& signedOutEmail,
        std::function<void(bool signIn)> answer) override
    {
        panel_.show(email, signedOutEmail, std::move(answer));
    }
    void dismiss() override { panel_.close(); }

private:
    CorvelleUI::HandoffConfirmationPanel panel_;
};

} // namespace CorvelleApp
