#include "CorvelleUI/Modes/ModesPlaybook.h"

#include "Support/Text.h"

namespace CorvelleUI::ModesPlaybook {

std::string cut(const std::string& text)
{
    if (text.size() <= characterLimit)
        return text; // fewer bytes than the limit: fewer characters too
    if (Support::Text::graphemeCount(text) <= characterLimit)
        return text;
    return Support::Text::graphemeSlice(text, 0, characterLimit);
}

QString groupedCount(long long value)
{
    auto digits = QString::number(value < 0 ? 0 : value);
    for (auto at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

QString counterText(long long length)
{
    return groupedCount(length) + QStringLiteral(" / ") + groupedCount(static_cast<long long>(characterLimit));
}

QString counterAccessibleName(long long length)
{
    return QStringLiteral("Playbook length %1 of %2 characters")
        .arg(length)
        .arg(static_cast<long long>(characterLimit));
}

} // namespace CorvelleUI::ModesPlaybook
