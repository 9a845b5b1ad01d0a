#include "CorvelleUI/Hub/HubSidebarModel.h"

#include "CorvelleUI/Hub/HubShellModel.h"

namespace CorvelleUI {
namespace {

constexpr HubSection order[] { HubSection::zibbo, HubSection::home, HubSection::library, HubSection::notepad,
    HubSection::calls, HubSection::modes, HubSection::dictionary, HubSection::settings };

QString text(std::string_view value)
{
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

} // namespace

HubSidebarModel::HubSidebarModel(HubShellModel& shell, QObject* parent)
    : HubListModel({ "section", "title", "symbol", "group", "isSelected" }, parent)
    , shell_(&shell)
{
    connect(&shell, &HubShellModel::sectionChanged, this, &HubSidebarModel::refresh);
    connect(&shell, &HubShellModel::selectedChannelIDChanged, this, &HubSidebarModel::refresh);
    refresh();
}

void HubSidebarModel::refresh()
{
    if (!shell_) {
        return;
    }
    const bool channelOpen = shell_->selectedChannelID().has_value();
    QList<HubListRow> rows;
    for (const HubSection section : order) {
        const QString raw = text(toString(section));
        rows.append({ raw,
            { raw, text(title(section)), text(systemImage(section)),
                section == HubSection::settings ? QStringLiteral("settings") : QStringLiteral("navigation"),
                !channelOpen && shell_->section() == section } });
    }
    setRows(std::move(rows));
}

} // namespace CorvelleUI
