#pragma once

#include <QMetaObject>
#include <memory>

#include "CorvelleUI/BalloonPanel.h"
#include "CorvelleUI/Panels/DictationHUDModel.h"

namespace CorvelleUI {

// Holds the dictation HUD: its model, fixed for the holder's life, and the window that shows it
// beside the ghost. Nothing in the application creates it yet; a take's road would call
// `place` with the ghost's frame when a take begins and feed the model. The window closes when
// the model hides itself. Main thread only.
class DictationHUDPanel {
public:
    struct Services {
        std::shared_ptr<PanelHost> host;
        std::shared_ptr<Support::ScreenList> screens;
        std::shared_ptr<RepeatingTimers> timers;
        // None: the desktop's reduce-motion setting is read when the model is made.
        std::optional<bool> reduceMotion;
        std::function<bool()> systemReduceMotion;
    };

    explicit DictationHUDPanel(Services services);
    ~DictationHUDPanel();
    DictationHUDPanel(const DictationHUDPanel&) = delete;
    DictationHUDPanel& operator=(const DictationHUDPanel&) = delete;

    // Shows the card beside the ghost's panel (as the balloons sit), on the ghost's side: its
    // stack aligns to the docked edge. Kept as the last frame and side seen.
    void place(const BalloonAnchor& anchor);
    void close();

    DictationHUDModel& model() { return *model_; }
    const std::optional<BalloonAnchor>& lastAnchor() const { return lastAnchor_; }
    const std::shared_ptr<PanelHost>& host() const { return services_.host; }

private:
    void modelChanged();

    Services services_;
    std::shared_ptr<DictationHUDModel> model_;
    std::optional<BalloonAnchor> lastAnchor_;
    QMetaObject::Connection subscription_;
};

} // namespace CorvelleUI
