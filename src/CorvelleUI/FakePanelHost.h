#pragma once

#include <optional>
#include <vector>

#include "CorvelleUI/PanelHost.h"

namespace CorvelleUI {

// A host without a window, for controller tests and the smoke harness: it keeps what was shown,
// places a plate of `fittingSize` (or the size the view's name is given in `sizes`) and runs the
// shown actions when told.
class FakePanelHost final : public PanelHost {
public:
    struct Shown {
        PanelContent content;
        CharacterKit::Rect frame;
    };

    void show(PanelContent content, const PanelPlacement& place) override;
    void close() override;
    // Only noted: nothing is made ahead here.
    void prepare(const QString& view) override { prepared.push_back(view); }
    bool isShown() const override { return current.has_value(); }
    std::optional<CharacterKit::Rect> frame() const override;
    void placeAgain() override;

    // Runs the current show's action `name` as a click would; false when nothing is shown or the
    // view has no such action.
    bool trigger(const QString& name);
    // The shown view's name, or an empty text.
    QString view() const { return current ? current->content.view : QString(); }
    QVariant property(const QString& name) const;

    CharacterKit::Size fittingSize { 280, 100 };
    std::optional<Shown> current;
    PanelPlacement placement; // the current show's
    int placedAgainCount = 0;
    int showCount = 0;
    int closeCount = 0;
    // The views asked to be made ahead, in order.
    std::vector<QString> prepared;
};

} // namespace CorvelleUI
