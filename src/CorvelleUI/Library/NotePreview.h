#pragma once

#include <string>

namespace CorvelleUI::NotePreview {

// The first meaningful line of a note's text, without Markdown markers: its leading markers
// (`#`, `>`, `*`, `-`, `+`, backticks) and its emphasis marks dropped, trimmed of spaces and
// tabs; "" when no line keeps anything. Pure; any thread.
std::string make(const std::string& text);

} // namespace CorvelleUI::NotePreview
