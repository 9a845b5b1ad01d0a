#pragma once

#include <functional>
#include <memory>

#include "CorvelleUI/PanelHost.h"

namespace CorvelleUI {

// A host that makes the real one when it first has something to do (a show or a view made
// ahead), so that a panel made at launch costs nothing of Qt Quick until it is used. Before that
// it shows nothing and has no frame or window; a close then does nothing. `make` runs once, on the
// UI thread; a null host it gives is taken as one that shows nothing. UI thread only.
class DeferredPanelHost final : public PanelHost {
public:
    explicit DeferredPanelHost(std::function<std::shared_ptr<PanelHost>()> make);

    void show(PanelContent content, const PanelPlacement& place) override;
    void close() override;
    void prepare(const QString& view) override;
    bool isShown() const override;
    std::optional<CharacterKit::Rect> frame() const override;
    void placeAgain() override;
    QWindow* panelWindow() const override;

    // The host doing the work behind `host`: the real one of a deferred host (null before it is
    // made), else `host` itself.
    static PanelHost* behind(PanelHost* host);

private:
    PanelHost* made();

    std::function<std::shared_ptr<PanelHost>()> make_;
    std::shared_ptr<PanelHost> host_;
};

} // namespace CorvelleUI
