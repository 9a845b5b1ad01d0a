#include "DictationCore/AccessibilityTree.h"

#include "Support/Text.h"

namespace DictationCore {

AccessibleElement::Attributes AccessibleElement::attributes()
{
    Attributes read;
    read.role = role();
    read.subrole = subrole();
    read.settable = isValueSettable();
    return read;
}

AccessibleElement::SelectedTextWrite AccessibleElement::writeSelectedText(std::string_view text)
{
    SelectedTextWrite write;
    write.before = value();
    write.accepted = setSelectedText(text);
    if (write.accepted) {
        write.after = value();
    }
    return write;
}

AccessibleElement::SelectedTextWrite AccessibleElement::writeText(std::string_view text, const InsertionPoint&)
{
    return writeSelectedText(text);
}

std::optional<std::string> AccessibleElement::text(std::size_t location, std::size_t length)
{
    const auto whole = value();
    if (!whole) {
        return std::nullopt;
    }
    const auto points = Support::Text::codePoints(*whole);
    if (location > points.size() || length > points.size() - location) {
        return std::nullopt;
    }
    return Support::Text::utf8(std::u32string_view(points).substr(location, length));
}

} // namespace DictationCore
