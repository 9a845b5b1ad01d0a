#include "CorvelleUI/Panels/CallPromptCopy.h"

#include "Support/Text.h"

namespace CorvelleUI::CallPromptCopy {

std::string kicker(const std::string& ghostName)
{
    return Support::Text::uppercased(ghostName) + " NOTICED";
}

std::string title(const std::string& appName)
{
    return "You're in a " + appName + " call";
}

std::string subtitle(const std::string& ghostName)
{
    return "Want a recap? " + ghostName + " records both sides \u2014 no bot joins.";
}

std::string dontAsk(const std::string& appName)
{
    return "Don't ask for " + appName;
}

} // namespace CorvelleUI::CallPromptCopy
