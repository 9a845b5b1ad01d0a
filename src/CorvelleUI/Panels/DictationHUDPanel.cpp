#include "CorvelleUI/Panels/DictationHUDPanel.h"

#include "CorvelleUI/BalloonPlacement.h"

namespace CorvelleUI {

DictationHUDPanel::DictationHUDPanel(Services services)
    : services_(std::move(services))
    , model_(std::make_shared<DictationHUDModel>(
          services_.reduceMotion, true, services_.timers, services_.systemReduceMotion))
{
    subscription_ = QObject::connect(model_.get(), &DictationHUDModel::changed, [this] { modelChanged(); });
}

DictationHUDPanel::~DictationHUDPanel()
{
    QObject::disconnect(subscription_);
}

void DictationHUDPanel::place(const BalloonAnchor& anchor)
{
    lastAnchor_ = anchor;
    PanelContent content;
    content.view = QStringLiteral("DictationHUDView");
    content.properties = { { QStringLiteral("ghostOnRight"), anchor.dockedRight } };
    content.model = model_;
    const auto screens = services_.screens;
    services_.host->show(std::move(content), [screens, anchor](const CharacterKit::Size& size) {
        std::vector<Support::Screen> list;
        std::optional<Support::Screen> main;
        if (screens) {
            list = screens->screens();
            main = screens->mainScreen();
        }
        return BalloonPlacement::beside(size, anchor, list, main);
    });
}

void DictationHUDPanel::close()
{
    services_.host->close();
}

void DictationHUDPanel::modelChanged()
{
    if (model_->phase() == DictationHUDModel::Phase::hidden && services_.host->isShown()) {
        services_.host->close();
    }
}

} // namespace CorvelleUI
