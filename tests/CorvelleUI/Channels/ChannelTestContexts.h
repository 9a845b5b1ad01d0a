#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ChannelsKit/ChannelsService.h"
#include "CorvelleUI/Channels/ChannelContext.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"

// The contexts a test's tab models work against, as a page would hand them out: each made here
// outlives the models made with it when the holder is declared before them.
class ChannelTestContexts {
public:
    CorvelleUI::ChannelContext& make(ChannelsKit::Channel channel, std::shared_ptr<ChannelsKit::ChannelsService> service,
        CorvelleUI::ChannelRuntime runtime = {}, std::optional<ChannelsKit::ChannelsIdentity> identity = std::nullopt,
        std::vector<ChannelsKit::ChannelMember> members = {}, std::map<std::string, std::string> emailByUserID = {})
    {
        contexts_.push_back(std::make_unique<CorvelleUI::ChannelContext>(std::move(channel), std::move(service),
            std::move(identity), std::move(runtime), std::move(members), std::move(emailByUserID)));
        return *contexts_.back();
    }

private:
    std::deque<std::unique_ptr<CorvelleUI::ChannelContext>> contexts_;
};
