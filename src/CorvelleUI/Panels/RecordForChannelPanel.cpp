#include "CorvelleUI/Panels/RecordForChannelPanel.h"

#include "CorvelleUI/Panels/RecordForChannelViewModel.h"

namespace CorvelleUI {

void RecordForChannelPanel::show(
    std::shared_ptr<RecordForChannelViewModel> model, const HubPalette& palette, const BalloonAnchor& anchor)
{
    dismiss();
    model_ = std::move(model);
    BalloonPanel::Show show;
    show.view = QStringLiteral("RecordForChannelView");
    show.properties = {
        { QStringLiteral("palette"), QVariant::fromValue(palette) },
        { QStringLiteral("dark"), palette.isDark },
        { QStringLiteral("takesKeyboard"), true },
        { QStringLiteral("growsWindow"), true },
    };
    show.model = model_;
    show.anchor = anchor;
    show.placement = BalloonPanel::Show::Placement::sheet;
    balloon_->show(std::move(show));
}

void RecordForChannelPanel::dismiss()
{
    balloon_->dismiss();
    model_.reset();
}

} // namespace CorvelleUI
