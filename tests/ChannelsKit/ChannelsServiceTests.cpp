#include <gtest/gtest.h>

#include "ChannelsKit/ChannelsService.h"

using namespace ChannelsKit;

namespace {

// A stand-in that implements only what every conformer must.
class Minimal final : public ChannelsService {
public:
    std::vector<std::string> calls;

    ChannelsIdentity currentIdentity(std::stop_token) override { return {}; }
    std::vector<Channel> listChannels(std::stop_token) override { return {}; }
    Channel createChannel(const std::string&, std::stop_token) override { return {}; }
    std::vector<ChannelMember> listMembers(const std::string&, std::stop_token) override { return {}; }
    std::optional<ProfileLookup> lookupProfileByEmail(const std::string&, std::stop_token) override { return {}; }
    ChannelMember addMember(const std::string&, const std::string&, std::stop_token) override { return {}; }
    ChannelMember addSelfAsOwner(const std::string&, std::stop_token) override { return {}; }
    std::vector<ChannelMessage> listMessages(const std::string&, std::stop_token) override { return {}; }
    ChannelMessage postMessage(const std::string& channelID, const std::string& content, std::stop_token) override
    {
        calls.push_back("postMessage " + channelID + " " + content);
        return {};
    }
    std::vector<ChannelTask> listTasks(const std::string&, std::stop_token) override { return {}; }
    ChannelTask createTask(const std::string& channelID, const std::string& title, ChannelTaskStatus status,
        std::optional<std::int64_t> weekday, const OptionalText& assigneeID, std::int64_t position,
        std::stop_token) override
    {
        calls.push_back("createTask " + channelID + " " + title + " " + std::string(toString(status)) + " "
            + std::to_string(weekday.value_or(-1)) + " " + assigneeID.value_or("-") + " " + std::to_string(position));
        return {};
    }
    ChannelTask updateTask(const std::string&, const TaskPatch&, std::stop_token) override { return {}; }
};

TEST(ChannelsService, DefaultsForwardTwoRequirementsAndRefuseTheRestByName)
{
    Minimal service;
    service.postMessageWithMentions("c", "hi", { "u" });
    service.createTaskWithOrigin("c", "T", ChannelTaskStatus::done, 2, std::string("a"), 5, std::string("d"),
        std::string("o"), std::string("v"), std::string("2025-03-04"));
    EXPECT_EQ(service.calls, (std::vector<std::string> { "postMessage c hi", "createTask c T done 2 a 5" }));

    const std::pair<const char*, std::function<void()>> refused[] = {
        { "postZibboMessage", [&] { service.postZibboMessage("c", "x", "u"); } },
        { "updateChannel", [&] { service.updateChannel("c", {}); } },
        { "deleteChannel", [&] { service.deleteChannel("c"); } },
        { "listMeetingTypes", [&] { service.listMeetingTypes("c"); } },
        { "contribute", [&] { service.contribute({}); } },
        { "serverNow", [&] { service.serverNow(); } },
        { "fetchAnalyses", [&] { service.fetchAnalyses({}); } },
        { "generateReport", [&] { service.generateReport("k", "p", "l", "t", "b"); } },
        { "confirmReportKit", [&] { service.confirmReportKit("k", "p"); } },
    };
    for (const auto& [name, call] : refused) {
        try {
            call();
            ADD_FAILURE() << name << " did not throw";
        } catch (const ChannelsError& error) {
            EXPECT_EQ(error, ChannelsError::server(std::string("unimplemented: ") + name));
        }
    }
}

} // namespace
