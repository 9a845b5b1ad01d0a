#include "CorvelleUI/Panels/DictOfferCopy.h"

#include "Support/Text.h"

namespace CorvelleUI::DictOfferCopy {

namespace {

const char* const opening = "You corrected ";
const char* const arrow = " \u2192 ";
const char* const closing = ". Learn it?";

// Escaped for markup; a line break would otherwise be read as white space, so it is kept as one.
QString escaped(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

} // namespace

std::string prompt(const std::string& wrong, const std::string& right)
{
    return opening + wrong + arrow + right + closing;
}

QString styledPrompt(const std::string& wrong, const std::string& right, const QColor& wrongColor)
{
    return QString::fromUtf8(opening) + QStringLiteral("<i><font color=\"") + wrongColor.name(QColor::HexArgb)
        + QStringLiteral("\">") + escaped(wrong) + QStringLiteral("</font></i>") + QString::fromUtf8(arrow)
        + QStringLiteral("<b>") + escaped(right) + QStringLiteral("</b>") + QString::fromUtf8(closing);
}

std::string header(const std::string& ghostName)
{
    return Support::Text::uppercased(ghostName) + " NOTICED";
}

} // namespace CorvelleUI::DictOfferCopy
