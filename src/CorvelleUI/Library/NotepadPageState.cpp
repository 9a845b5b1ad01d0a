#include "CorvelleUI/Library/NotepadPageState.h"

#include <QAbstractItemModel>

namespace CorvelleUI {

namespace {

const QString creating = QStringLiteral("creating");
const QString renaming = QStringLiteral("renaming");

} // namespace

NotepadPageState::NotepadPageState(QObject* parent)
    : QObject(parent)
{
}

void NotepadPageState::setModel(NotepadViewModel* model)
{
    if (model == model_)
        return;
    for (const auto& connection : connections_)
        disconnect(connection);
    connections_.clear();
    model_ = model;
    if (model_) {
        const auto later = [this] { refreshLater(); };
        for (QAbstractItemModel* rows : { static_cast<QAbstractItemModel*>(model_->notes()),
                 static_cast<QAbstractItemModel*>(model_->folders()->rows()) }) {
            connections_ << connect(rows, &QAbstractItemModel::dataChanged, this, later)
                         << connect(rows, &QAbstractItemModel::rowsInserted, this, later)
                         << connect(rows, &QAbstractItemModel::rowsRemoved, this, later)
                         << connect(rows, &QAbstractItemModel::rowsMoved, this, later)
                         << connect(rows, &QAbstractItemModel::modelReset, this, later);
        }
        connections_ << connect(model_->folders(), &NotepadFolders::selectedIDChanged, this, &NotepadPageState::refresh)
                     << connect(model_, &NotepadViewModel::countsChanged, this, &NotepadPageState::workspaceChanged)
                     << connect(model_, &NotepadViewModel::dateFilterChanged, this, &NotepadPageState::workspaceChanged)
                     << connect(model_, &NotepadViewModel::pendingRevealIDChanged, this, [this] {
                            if (model_ && model_->pendingRevealID())
                                takeOverReveal();
                        });
    }
    Q_EMIT modelChanged();
    refresh();
}

void NotepadPageState::setChosenID(const QString& id)
{
    if (id == chosenID_)
        return;
    chosenID_ = id;
    Q_EMIT chosenIDChanged();
    refresh();
}

void NotepadPageState::setEditingBody(bool editing)
{
    if (editing == editingBody_)
        return;
    editingBody_ = editing;
    Q_EMIT editingBodyChanged();
}

void NotepadPageState::setFolderDraft(const QString& draft)
{
    if (draft == folderDraft_)
        return;
    folderDraft_ = draft;
    Q_EMIT folderDraftChanged();
}

void NotepadPageState::setFolderEdit(const QString& edit, const QString& renamingID)
{
    if (edit == folderEdit_ && renamingID == renamingID_)
        return;
    folderEdit_ = edit;
    renamingID_ = renamingID;
    Q_EMIT folderEditChanged();
}

QString NotepadPageState::countLabel(qint64 count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" note") : QStringLiteral(" notes"));
}

QString NotepadPageState::workspaceCountLabel() const
{
    if (!model_)
        return countLabel(0);
    return countLabel(model_->folders()->selectedID() ? model_->filteredCount() : model_->totalCount());
}

QString NotepadPageState::emptyListText() const
{
    if (model_ && model_->folders()->selectedID())
        return QStringLiteral("No notes in this folder.");
    if (!model_ || !model_->dateFilter().isFiltering())
        return QStringLiteral("No notes yet.");
    return QStringLiteral("No notes in this window.");
}

bool NotepadPageState::hasColumns() const
{
    return model_ && (model_->totalCount() >= 1 || model_->folders()->rows()->count() > 0);
}

QVariant NotepadPageState::noteValue(const QString& role) const
{
    if (!model_ || selectedRow_ < 0)
        return QString();
    return model_->notes()->valueAt(selectedRow_, role);
}

void NotepadPageState::refreshLater()
{
    if (refreshPosted_)
        return;
    refreshPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            refreshPosted_ = false;
            refresh();
        },
        Qt::QueuedConnection);
}

void NotepadPageState::refresh()
{
    int row = -1;
    QString id;
    QString title = QString::fromLatin1(allNotesTitle);
    if (model_) {
        const auto* notes = model_->notes();
        if (notes->count() > 0) {
            row = chosenID_.isEmpty() ? -1 : notes->rowOf(chosenID_);
            if (row < 0)
                row = 0;
            id = notes->valueAt(row, QStringLiteral("rowId")).toString();
        }
        if (const auto& folder = model_->folders()->selectedID()) {
            const auto* folders = model_->folders()->rows();
            const auto folderRow = folders->rowOf(QString::fromStdString(*folder));
            if (folderRow >= 0)
                title = folders->valueAt(folderRow, QStringLiteral("name")).toString();
        }
    }
    const bool rowMoved = row != selectedRow_;
    const bool noteChanged = id != selectedNoteID_;
    selectedRow_ = row;
    selectedNoteID_ = id;
    if (rowMoved || noteChanged)
        Q_EMIT selectionChanged();
    if (noteChanged) {
        setEditingBody(false);
        // Another note selected: what was typed into the last one is written now.
        if (model_)
            model_->flush();
        editIfJustMade();
    }
    workspaceTitle_ = title;
    Q_EMIT workspaceChanged();
    ++revision_;
    Q_EMIT revisionChanged();
}

void NotepadPageState::editIfJustMade()
{
    if (editWhenSelected_.isEmpty() || selectedNoteID_ != editWhenSelected_)
        return;
    editWhenSelected_.clear();
    setEditingBody(true);
}

void NotepadPageState::newNote()
{
    if (!model_)
        return;
    const auto id = model_->newNote();
    editWhenSelected_ = id;
    setChosenID(id);
    editIfJustMade();
}

void NotepadPageState::takeOverReveal()
{
    if (!model_)
        return;
    const auto id = model_->pendingRevealIDText();
    model_->setPendingRevealID(std::nullopt);
    if (!id.isEmpty())
        setChosenID(id);
}

void NotepadPageState::endBodyEdit()
{
    if (!editingBody_)
        return;
    setEditingBody(false);
    if (model_)
        model_->flush();
}

void NotepadPageState::startCreatingFolder()
{
    setFolderDraft({});
    setFolderEdit(creating, {});
}

void NotepadPageState::startRenamingFolder(const QString& id)
{
    if (!model_)
        return;
    const auto* folders = model_->folders()->rows();
    const auto row = folders->rowOf(id);
    if (row < 0)
        return;
    setFolderDraft(folders->valueAt(row, QStringLiteral("name")).toString());
    setFolderEdit(renaming, id);
}

void NotepadPageState::commitFolderEdit()
{
    if (folderEdit_.isEmpty() || !model_)
        return;
    const auto editing = folderEdit_;
    const auto folderID = renamingID_;
    setFolderEdit({}, {});
    if (editing == renaming) {
        if (model_->folders()->rows()->rowOf(folderID) >= 0)
            model_->renameFolder(folderID, folderDraft_);
        return;
    }
    const auto id = model_->createFolder(folderDraft_);
    if (!id.isEmpty())
        model_->folders()->setSelectedIDText(id);
}

void NotepadPageState::cancelFolderEdit()
{
    setFolderEdit({}, {});
}

} // namespace CorvelleUI
