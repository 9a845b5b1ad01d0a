#include "CorvelleUI/DeferredPanelHost.h"

#include <utility>

namespace CorvelleUI {

DeferredPanelHost::DeferredPanelHost(std::function<std::shared_ptr<PanelHost>()> make)
    : make_(std::move(make))
{
}

PanelHost* DeferredPanelHost::behind(PanelHost* host)
{
    if (auto* deferred = dynamic_cast<DeferredPanelHost*>(host)) {
        return deferred->host_.get();
    }
    return host;
}

PanelHost* DeferredPanelHost::made()
{
    if (!host_ && make_) {
        host_ = std::exchange(make_, nullptr)();
    }
    return host_.get();
}

void DeferredPanelHost::show(PanelContent content, const PanelPlacement& place)
{
    if (auto* host = made()) {
        host->show(std::move(content), place);
    }
}

void DeferredPanelHost::close()
{
    if (host_) {
        host_->close();
    }
}

void DeferredPanelHost::prepare(const QString& view)
{
    if (auto* host = made()) {
        host->prepare(view);
    }
}

bool DeferredPanelHost::isShown() const
{
    return host_ && host_->isShown();
}

std::optional<CharacterKit::Rect> DeferredPanelHost::frame() const
{
    return host_ ? host_->frame() : std::nullopt;
}

void DeferredPanelHost::placeAgain()
{
    if (host_) {
        host_->placeAgain();
    }
}

QWindow* DeferredPanelHost::panelWindow() const
{
    return host_ ? host_->panelWindow() : nullptr;
}

} // namespace CorvelleUI
