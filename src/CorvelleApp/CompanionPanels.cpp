#include "CorvelleApp/CompanionPanels.h"

#include "CharacterKit/CharacterController.h"
#include "CorvelleUI/FakePanelHost.h"
#include "CorvelleUI/PanelViews.h"
#include "CorvelleUI/QuickPanelHost.h"

#include <QtQml/qqmlextensionplugin.h>

// The static QML module of the panels' views, registered with every QML engine of the program.
Q_IMPORT_QML_PLUGIN(CorvelleUIPlugin)

namespace CorvelleApp {

std::shared_ptr<CompanionPanels> CompanionPanels::create(Dependencies dependencies)
{
    return std::shared_ptr<CompanionPanels>(new CompanionPanels(std::move(dependencies)));
}

CompanionPanels::CompanionPanels(Dependencies dependencies)
    : character_(std::move(dependencies.character))
    , stateHub_(std::move(dependencies.stateHub))
    , timers_(std::move(dependencies.timers))
    , screens_(std::move(dependencies.screens))
    , windowSystem_(std::move(dependencies.windowSystem))
{
}

CompanionPanels::~CompanionPanels() = default;

std::shared_ptr<CorvelleUI::PanelHost> CompanionPanels::makeHost()
{
    if (!windowSystem_) {
        return std::make_shared<CorvelleUI::FakePanelHost>();
    }
    if (!views_) {
        // Only an object: the engine inside is made at the first show.
        views_ = std::make_shared<CorvelleUI::PanelViews>();
    }
    return std::make_shared<CorvelleUI::QuickPanelHost>(views_, *windowSystem_);
}

CorvelleUI::BalloonPanel::Services CompanionPanels::balloonServices()
{
    return { makeHost(), timers_, screens_ };
}

std::optional<CorvelleUI::BalloonAnchor> CompanionPanels::anchor() const
{
    if (!character_) {
        return std::nullopt;
    }
    const auto frame = character_->panelFrame();
    if (!frame) {
        return std::nullopt;
    }
    return CorvelleUI::BalloonAnchor { *frame, character_->isDockedRight() };
}

void CompanionPanels::dismissTransientBalloons(std::optional<CorvelleUI::TransientBalloon> except)
{
    transientBalloons_.dismiss(except);
}

} // namespace CorvelleApp
