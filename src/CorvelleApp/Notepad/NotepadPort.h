#pragma once

#include <string>

#include "CorvelleApp/AreaPort.h"

namespace CorvelleApp {

class NotepadArea;

// What the other areas use of the notepads: the dictation road's words for the floating
// notepad, and the offer of the notes the last run could not save once the ghost shows. Before
// the notepads exist the words go nowhere.
class NotepadPort final : public AreaPort<NotepadArea> {
public:
    void appendDictation(const std::string& text) const;
    void offerLeftOverNotes() const;
};

} // namespace CorvelleApp
