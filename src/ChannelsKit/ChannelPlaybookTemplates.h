#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The nine ready-made playbooks: the channel's built-in lenses and the fallback playbook of a
// meeting type by its name. Constants; any thread.
namespace ChannelsKit {

struct PlaybookTemplate {
    std::string id;
    std::string name;
    std::string emoji;
    std::string playbook;

    bool operator==(const PlaybookTemplate&) const = default;
};

namespace ChannelPlaybookTemplates {

extern const PlaybookTemplate sales;
extern const PlaybookTemplate oneOnOne;
extern const PlaybookTemplate teamSync;
extern const PlaybookTemplate discovery;
extern const PlaybookTemplate interview;
extern const PlaybookTemplate planning;
extern const PlaybookTemplate support;
extern const PlaybookTemplate allHands;
extern const PlaybookTemplate projectReview;

// The most user-perceived characters the playbook and instruction editors accept.
inline constexpr std::size_t maxPlaybookLength = 12000;

// The nine in picker order, built once on first use (thread-safe) and shared.
const std::vector<PlaybookTemplate>& all();
// The template with exactly this id ("template" is a C++ keyword, hence the underscore).
std::optional<PlaybookTemplate> template_(std::string_view id);
// The text cut to its first `maxPlaybookLength` user-perceived characters, for what is typed,
// pasted or loaded into those editors.
std::string clampedToMaxLength(std::string_view text);

} // namespace ChannelPlaybookTemplates

} // namespace ChannelsKit
