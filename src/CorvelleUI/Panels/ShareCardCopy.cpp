#include "CorvelleUI/Panels/ShareCardCopy.h"

#include <vector>

#include "Support/Text.h"

namespace CorvelleUI::ShareCardCopy {

std::string sharedShownLabel(const std::string& label)
{
    static const std::size_t suffixLength = Support::Text::graphemeCount(undoSuffix);
    const std::vector<std::size_t> boundaries = Support::Text::graphemeBoundaries(label);
    const std::size_t count = boundaries.size() - 1;
    if (count < suffixLength) {
        return label;
    }
    // Cut at a character boundary, so a suffix whose first blank carries a combining mark of
    // the text before it is not the suffix.
    const std::size_t cut = boundaries[count - suffixLength];
    if (std::string_view(label).substr(cut) != undoSuffix) {
        return label;
    }
    return label.substr(0, cut);
}

std::string offerAccessibleName(const std::string& label)
{
    return label + " " + share + " or " + notNow;
}

} // namespace CorvelleUI::ShareCardCopy
