#pragma once

#include <QString>

#include <optional>
#include <string>
#include <utility>

namespace CorvelleUI {

// What a settings editor shows of an optional text: the text, or nothing.
inline QString settingsText(const std::optional<std::string>& text)
{
    return text ? QString::fromStdString(*text) : QString();
}

// Sets one of an editor's optional texts (an error, a notice, the id being deleted) and announces
// it through `changed` when it moved. True when it moved.
template <class Editor>
bool setOptional(
    Editor& editor, std::optional<std::string>& field, std::optional<std::string> value, void (Editor::*changed)())
{
    if (field == value) {
        return false;
    }
    field = std::move(value);
    (editor.*changed)();
    return true;
}

} // namespace CorvelleUI
