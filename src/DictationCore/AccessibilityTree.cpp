#include "DictationCore/AccessibilityTree.h"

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

} // namespace DictationCore
