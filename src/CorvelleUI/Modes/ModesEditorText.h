#pragma once

#include <string>

#include <QString>

// The text conversions the modes page's editors share.
namespace CorvelleUI::ModesEditorText {

inline QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

inline std::string utf8(const QString& text)
{
    return text.toStdString();
}

// Spaces and tabs off both ends; line breaks stay.
inline std::string trimmedOfSpacesAndTabs(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace CorvelleUI::ModesEditorText
