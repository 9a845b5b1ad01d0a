#include "CorvelleApp/Companion.h"

#include <vector>

#include "AppCore/CharacterStateHub.h"
#include "CorvelleApp/StatusIcon.h"
#include "Support/Log.h"

namespace CorvelleApp {

Companion::Companion(std::function<void()> onQuit)
    // The status icon and its menu stand in for the main menu.
    : statusIcon_(std::make_unique<StatusIcon>(std::move(onQuit)))
    , stateHub_(std::make_shared<AppCore::CharacterStateHub>(
          std::vector<std::shared_ptr<AppCore::CharacterRendering>> {}, [] { return Support::Date::now(); }))
{
}

Companion::~Companion() = default;

void Companion::showGuardianNotice(const std::string& text, const std::string&, std::function<void()> onClick)
{
    // Every notice is in the log as well, for a desktop without a tray and for whoever reads
    // the log afterwards.
    Support::Log::info("Corvelle notice: {}", text);
    if (!statusIcon_->canShowNotices()) {
        Support::Log::info("Corvelle mic-notice path=no-anchor");
        return;
    }
    Support::Log::info("Corvelle mic-notice path=shown");
    statusIcon_->showNotice(text, 8000, std::move(onClick));
}

void Companion::setStatus(const std::string& text)
{
    statusIcon_->setStatus(text);
}

} // namespace CorvelleApp
