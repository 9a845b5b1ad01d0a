#pragma once

#include <optional>

namespace AppCore {

// Whether a return counts as a long absence that deserves a big greeting.
struct AbsenceRule {
    static constexpr double longAbsenceHours = 72.0;

    // The hours when they are 72 or more; absent otherwise (also for a value that is not a
    // number).
    std::optional<double> evaluate(double hours) const;

    bool operator==(const AbsenceRule&) const = default;
};

} // namespace AppCore
