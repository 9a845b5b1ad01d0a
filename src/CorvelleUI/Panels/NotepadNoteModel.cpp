#include "CorvelleUI/Panels/NotepadNoteModel.h"

namespace CorvelleUI {

NotepadNoteModel::NotepadNoteModel(Read read, Write write, QObject* parent)
    : QObject(parent)
    , read_(std::move(read))
    , write_(std::move(write))
{
}

QString NotepadNoteModel::text() const
{
    return read_ ? QString::fromStdString(read_()) : QString();
}

void NotepadNoteModel::setText(const QString& text)
{
    if (write_) {
        write_(text.toStdString());
    }
}

} // namespace CorvelleUI
