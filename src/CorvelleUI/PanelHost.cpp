#include "CorvelleUI/PanelHost.h"

namespace CorvelleUI {

PanelActions::PanelActions(Run run, std::function<void()> takeFocus, QObject* parent)
    : QObject(parent)
    , run_(std::move(run))
    , takeFocus_(std::move(takeFocus))
{
}

void PanelActions::trigger(const QString& name)
{
    // A copy: the action may end this show, and with it these closures.
    if (const auto run = run_) {
        run(name);
    }
}

void PanelActions::takeFocus()
{
    if (const auto take = takeFocus_) {
        take();
    }
}

void PanelActions::end()
{
    run_ = nullptr;
    takeFocus_ = nullptr;
}

} // namespace CorvelleUI
