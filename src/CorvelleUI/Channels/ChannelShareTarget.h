#pragma once

#include <optional>
#include <string>
#include <vector>

namespace CorvelleUI {

// One type a recorded call can be filed under in a channel; `id` is the meeting type's id, or
// "__default__" for the entry without a type.
struct ChannelShareType {
    std::optional<std::string> typeID;
    std::string name;
    std::optional<std::string> emoji;

    std::string id() const { return typeID.value_or("__default__"); }
    bool operator==(const ChannelShareType&) const = default;
};

// One channel a recorded call can be shared into, named as it was when the target was built.
struct ChannelShareTarget {
    std::string channelID;
    std::string channelName;
    std::vector<ChannelShareType> types;

    const std::string& id() const { return channelID; }
    bool operator==(const ChannelShareTarget&) const = default;
};

} // namespace CorvelleUI
