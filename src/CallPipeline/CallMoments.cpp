#include "CallPipeline/CallMoments.h"

#include <algorithm>

namespace CallPipeline::CallMoments {

std::vector<std::int64_t> add(std::int64_t moment, const std::optional<std::vector<std::int64_t>>& current)
{
    const auto value = std::max<std::int64_t>(moment, 0);
    auto moments = current.value_or(std::vector<std::int64_t> {});
    if (std::find(moments.begin(), moments.end(), value) == moments.end())
        moments.push_back(value);
    return moments;
}

} // namespace CallPipeline::CallMoments
