#include "CorvelleUI/Library/NotepadFolders.h"

#include <utility>

namespace CorvelleUI {

NotepadFolders::NotepadFolders(std::function<void()> chosen, QObject* parent)
    : QObject(parent)
    , chosen_(std::move(chosen))
    , rows_(std::make_unique<HubListModel>(QList<QByteArray> { "name" }))
{
}

NotepadFolders::~NotepadFolders() = default;

QString NotepadFolders::selectedIDText() const
{
    return QString::fromStdString(selectedID_.value_or(""));
}

void NotepadFolders::setSelectedIDText(const QString& id)
{
    select(id.isEmpty() ? std::nullopt : std::optional(id.toStdString()));
}

void NotepadFolders::select(std::optional<std::string> id)
{
    if (id == selectedID_)
        return;
    selectedID_ = std::move(id);
    Q_EMIT selectedIDChanged();
    if (chosen_)
        chosen_();
}

void NotepadFolders::clearQuietly()
{
    if (!selectedID_)
        return;
    selectedID_.reset();
    Q_EMIT selectedIDChanged();
}

void NotepadFolders::show(const std::vector<Store::NoteFolder>& folders)
{
    QList<HubListRow> rows;
    for (const auto& folder : folders)
        rows.append(HubListRow { QString::fromStdString(folder.id), { QString::fromStdString(folder.name) } });
    rows_->setRows(std::move(rows));
}

} // namespace CorvelleUI
