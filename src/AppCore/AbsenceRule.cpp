#include "AppCore/AbsenceRule.h"

namespace AppCore {

std::optional<double> AbsenceRule::evaluate(double hours) const
{
    if (hours >= longAbsenceHours)
        return hours;
    return std::nullopt;
}

} // namespace AppCore
