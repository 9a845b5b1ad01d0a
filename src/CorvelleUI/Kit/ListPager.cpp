#include "ListPager.h"

#include <set>

namespace CorvelleUI::ListPager {

std::vector<PagerEntry> entries(int current, int pageCount)
{
    std::vector<PagerEntry> strip;
    if (pageCount < 1)
        return strip;
    if (pageCount <= 7) {
        for (int number = 1; number <= pageCount; ++number)
            strip.push_back(PagerEntry::page(number));
        return strip;
    }
    const int shown = std::clamp(current, 1, pageCount);
    std::set<int> numbers { 1, shown, pageCount };
    if (shown >= 2)
        numbers.insert(shown - 1);
    if (shown + 1 <= pageCount)
        numbers.insert(shown + 1);
    int previous = 0;
    for (const int number : numbers) {
        if (number - previous >= 2)
            strip.push_back(PagerEntry::ellipsis());
        strip.push_back(PagerEntry::page(number));
        previous = number;
    }
    return strip;
}

} // namespace CorvelleUI::ListPager
