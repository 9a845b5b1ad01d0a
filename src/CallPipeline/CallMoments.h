#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The moments a user marks during a call: milliseconds from its start, in marking order.
namespace CallPipeline::CallMoments {

// The list with `moment` (0 when negative) appended unless it already holds it; never absent.
std::vector<std::int64_t> add(std::int64_t moment, const std::optional<std::vector<std::int64_t>>& current);

} // namespace CallPipeline::CallMoments
