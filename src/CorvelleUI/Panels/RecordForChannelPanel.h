#pragma once

#include <memory>

#include "CorvelleUI/BalloonPanel.h"
#include "CorvelleUI/Kit/HubPalette.h"

namespace CorvelleUI {

class RecordForChannelViewModel;

// The record-for-channel sheet beside the ghost: it takes the keyboard when shown, has no timer
// and stays until it is dismissed; it is drawn dark when the hub's palette is, and draws its own
// shadow. Start and Cancel go to the model's callbacks, which decide whether to dismiss. Main
// thread only.
class RecordForChannelPanel : public BalloonNotice {
public:
    explicit RecordForChannelPanel(BalloonPanel::Services services)
        : BalloonNotice(std::move(services))
    {
    }
    // Dismisses what is shown, then shows the sheet of `model` in `palette`.
    void show(std::shared_ptr<RecordForChannelViewModel> model, const HubPalette& palette, const BalloonAnchor& anchor);
    // Closes the sheet, then lets its model go.
    void dismiss();
    // The model of the sheet on screen (null when none).
    const std::shared_ptr<RecordForChannelViewModel>& model() const { return model_; }

private:
    std::shared_ptr<RecordForChannelViewModel> model_;
};

} // namespace CorvelleUI
