#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvelleApp/Desktop/ActionServices.h"

namespace Platform {
class DesktopHandlerLauncher;
}

namespace CorvelleApp {

// The user's mail client: a mailto address (RFC 6068) built from the draft, handed to xdg-email,
// else to xdg-open. Blocks on the handler programs: call it off the UI thread.
class NSSharingEmailComposer final : public EmailComposing {
public:
    explicit NSSharingEmailComposer(std::shared_ptr<Platform::DesktopHandlerLauncher> launcher);

    ComposeResult compose(const EmailDraft& draft, const std::optional<std::string>& selfEmail) override;

    // The draft's recipients: "me" (exactly) becomes `selfEmail`; empty entries and any that is
    // not a plain address are dropped, so a recipient can neither add a header nor become an
    // option. Order kept.
    static std::vector<std::string> recipients(
        const std::vector<std::string>& to, const std::optional<std::string>& selfEmail);
    // No white space or control character, no leading "-", exactly one "@", none of ? & # % ,
    static bool isPlainAddress(std::string_view address);
    // "mailto:" + recipients joined by "," + "?subject=…&body=…", line breaks as %0D%0A.
    static std::string mailtoURI(
        const std::vector<std::string>& recipients, const std::string& subject, const std::string& body);

private:
    std::shared_ptr<Platform::DesktopHandlerLauncher> launcher_;
};

} // namespace CorvelleApp
