#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ChannelsKit/MeetingRows.h"

// A channel's lenses: the nine built-in ones ("builtin." + template id) and its own rows, and the
// instructions and playbook a meeting type's calls are judged by. Pure; any thread.
namespace ChannelsKit {

struct LensChoice {
    std::string ref;
    std::string name;
    std::optional<std::string> emoji;
    bool isBuiltin = false;

    bool operator==(const LensChoice&) const = default;
};

namespace ChannelLensCatalog {

inline constexpr std::string_view builtinPrefix = "builtin.";

// The nine built-in lenses in picker order, then the channel's own in the given order.
std::vector<LensChoice> choices(const std::vector<ChannelLens>& lenses);

} // namespace ChannelLensCatalog

namespace ChannelLensResolver {

// A non-blank ref that does not start with the built-in prefix (case-sensitive).
bool isCustomRef(const std::optional<std::string>& ref);
// (instructions, playbook): of the custom lens or built-in template the ref names, else the
// meeting type's own instructions and `typePlaybook`.
std::pair<std::optional<std::string>, std::optional<std::string>> resolve(const std::optional<std::string>& ref,
    const std::vector<ChannelLens>& lenses, const std::optional<MeetingType>& meetingType);
// The type's own non-blank playbook, else the first template whose name matches the type's name.
std::optional<std::string> typePlaybook(const std::optional<MeetingType>& meetingType);

} // namespace ChannelLensResolver

} // namespace ChannelsKit
