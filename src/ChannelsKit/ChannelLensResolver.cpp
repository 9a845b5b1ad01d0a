#include "ChannelsKit/ChannelLensResolver.h"

#include "ChannelsKit/ChannelPlaybookTemplates.h"
#include "Support/Text.h"

namespace ChannelsKit {

namespace Text = Support::Text;

std::vector<LensChoice> ChannelLensCatalog::choices(const std::vector<ChannelLens>& lenses)
{
    std::vector<LensChoice> out;
    for (const PlaybookTemplate& builtin : ChannelPlaybookTemplates::all())
        out.push_back({ std::string(builtinPrefix) + builtin.id, builtin.name, builtin.emoji, true });
    for (const ChannelLens& lens : lenses)
        out.push_back({ lens.id, lens.name, std::nullopt, false });
    return out;
}

bool ChannelLensResolver::isCustomRef(const std::optional<std::string>& ref)
{
    if (!ref)
        return false;
    std::string key = Text::trimmed(*ref);
    return !key.empty() && !key.starts_with(ChannelLensCatalog::builtinPrefix);
}

std::pair<std::optional<std::string>, std::optional<std::string>> ChannelLensResolver::resolve(
    const std::optional<std::string>& ref, const std::vector<ChannelLens>& lenses,
    const std::optional<MeetingType>& meetingType)
{
    std::string key = ref ? Text::trimmed(*ref) : std::string();
    if (!key.empty() && !key.starts_with(ChannelLensCatalog::builtinPrefix)) {
        for (const ChannelLens& lens : lenses)
            if (lens.id == key)
                return { lens.instructions, lens.playbook };
    } else if (!key.empty()) {
        if (std::optional<PlaybookTemplate> builtin = ChannelPlaybookTemplates::template_(
                std::string_view(key).substr(ChannelLensCatalog::builtinPrefix.size())))
            return { std::nullopt, builtin->playbook };
    }
    if (!meetingType)
        return { std::nullopt, std::nullopt };
    return { meetingType->lensInstructions, typePlaybook(meetingType) };
}

std::optional<std::string> ChannelLensResolver::typePlaybook(const std::optional<MeetingType>& meetingType)
{
    if (!meetingType)
        return std::nullopt;
    if (meetingType->playbook && !Text::trimmed(*meetingType->playbook).empty())
        return meetingType->playbook;
    std::string wanted = Text::trimmed(Text::lowercased(meetingType->name), Text::WhitespaceSet::spacesAndTabs);
    if (wanted.empty())
        return std::nullopt;
    for (const PlaybookTemplate& builtin : ChannelPlaybookTemplates::all()) {
        std::string name = Text::lowercased(builtin.name);
        if (name == wanted || name.starts_with(wanted + " ") || wanted.starts_with(name))
            return builtin.playbook;
    }
    return std::nullopt;
}

} // namespace ChannelsKit
