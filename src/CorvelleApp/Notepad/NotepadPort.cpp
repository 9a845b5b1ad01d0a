#include "CorvelleApp/Notepad/NotepadPort.h"

#include "CorvelleApp/Notepad/NotepadArea.h"

namespace CorvelleApp {

void NotepadPort::appendDictation(const std::string& text) const
{
    if (const auto notepads = area()) {
        notepads->appendDictation(text);
    }
}

void NotepadPort::offerLeftOverNotes() const
{
    if (const auto notepads = area()) {
        notepads->offerLeftOverNotes();
    }
}

} // namespace CorvelleApp
