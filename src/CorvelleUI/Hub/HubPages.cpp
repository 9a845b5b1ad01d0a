#include "CorvelleUI/Hub/HubPages.h"


#include <string>
#include <utility>

#include "Support/Log.h"

namespace CorvelleUI {

HubPages::HubPages(QObject* parent)
    : QObject(parent)
{
}

HubPages::~HubPages() = default;

void HubPages::add(HubSection section, Page page)
{
    Entry& slot = entries_.at(static_cast<std::size_t>(section));
    if (slot.model) {
        Support::Log::error("Corvelle hub: page of section={} registered after it was made", toString(section));
        return;
    }
    slot.page = std::move(page);
}

HubPages::Entry* HubPages::entry(const QString& section)
{
    const auto parsed = hubSectionFromString(section.toStdString());
    return parsed ? &entries_.at(static_cast<std::size_t>(*parsed)) : nullptr;
}

const HubPages::Entry* HubPages::entry(const QString& section) const
{
    const auto parsed = hubSectionFromString(section.toStdString());
    return parsed ? &entries_.at(static_cast<std::size_t>(*parsed)) : nullptr;
}

bool HubPages::hasPage(const QString& section) const
{
    const Entry* found = entry(section);
    return found != nullptr && found->page.has_value() && !found->page->view.isEmpty();
}

QUrl HubPages::view(const QString& section) const
{
    return hasPage(section) ? entry(section)->page->view : QUrl();
}

QObject* HubPages::model(const QString& section)
{
    Entry* found = entry(section);
    if (found != nullptr && found->page && !found->page->makeModel && found->page->sharedModel) {
        if (found->shared == nullptr) {
            found->shared = found->page->sharedModel();
        }
        return found->shared;
    }
    if (found == nullptr || !found->page || !found->page->makeModel) {
        return nullptr;
    }
    if (!found->model) {
        found->model = found->page->makeModel();
        // A parent keeps QML from ever collecting it; the entry still deletes it first.
        if (found->model) {
            found->model->setParent(this);
        }
    }
    return found->model.get();
}

void HubPages::pageShown(const QString& section)
{
    Entry* found = entry(section);
    if (found == nullptr) {
        return;
    }
    ++found->shown;
    if (found->page && found->page->onScreen) {
        found->page->onScreen();
    }
}

void HubPages::pageHidden(const QString& section)
{
    Entry* found = entry(section);
    if (found != nullptr && found->page && found->page->offScreen) {
        found->page->offScreen();
    }
}

int HubPages::shownCount(HubSection section) const
{
    return entries_.at(static_cast<std::size_t>(section)).shown;
}

} // namespace CorvelleUI
