// The tasks tab's follow-up e-mails and the one path of a task's change.

#include <gtest/gtest.h>

#include "CorvelleUI/Channels/ChannelFollowUps.h"
#include "CorvelleUI/Channels/ChannelModelFixture.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"

namespace {

using namespace ChannelModelTesting;
using CorvelleUI::ChannelMemberDisplay;
using CorvelleUI::TaskPersonGroup;
namespace FollowUps = CorvelleUI::ChannelFollowUps;

ChannelTask task(std::string id, std::string title, ChannelTaskStatus status = ChannelTaskStatus::todo,
    std::optional<std::string> dueDate = std::nullopt, std::optional<std::string> assignee = std::nullopt)
{
    return ChannelTask { .id = std::move(id),
        .channelID = "c1",
        .title = std::move(title),
        .status = status,
        .assigneeID = std::move(assignee),
        .dueDate = std::move(dueDate) };
}

TEST(ChannelFollowUps, AMembersDraftListsTheirOpenTasks)
{
    const TaskPersonGroup group { ChannelMemberDisplay { "u-bo", "bo@example.com", "member" },
        { task("t1", "Send the deck", ChannelTaskStatus::todo, "2024-05-02"), task("t2", "Old", ChannelTaskStatus::done),
            task("t3", "Book the room", ChannelTaskStatus::doing, "") } };
    const auto draft = FollowUps::memberFollowUpDraft(group, "design");
    EXPECT_EQ(draft.id, "channel-followup:member:u-bo");
    EXPECT_EQ(draft.to, std::vector<std::string> { "bo@example.com" });
    EXPECT_EQ(draft.subject, "Follow-up: design");
    EXPECT_EQ(draft.body, "- Send the deck — due 2024-05-02\n- Book the room");
    EXPECT_TRUE(draft.provenance.empty());

    const auto nobody = FollowUps::memberFollowUpDraft(
        { ChannelMemberDisplay { "u-cy", std::nullopt, "member" }, { task("t2", "Old", ChannelTaskStatus::done) } },
        "design");
    EXPECT_TRUE(nobody.to.empty());
    EXPECT_EQ(nobody.body, "");
}

TEST(ChannelFollowUps, ATasksDraftGoesToItsAssigneeWithTheDescriptionAndDueDate)
{
    const auto display = [](const std::optional<std::string>& userID) -> std::optional<ChannelMemberDisplay> {
        if (!userID) {
            return std::nullopt;
        }
        return ChannelMemberDisplay { *userID, *userID == "u-bo" ? std::optional<std::string>("bo@example.com") : std::nullopt,
            "member" };
    };
    auto described = task("t1", "Send the deck", ChannelTaskStatus::todo, "2024-05-02", "u-bo");
    described.description = "  the March one \n";
    const auto draft = FollowUps::taskFollowUpDraft(described, display);
    EXPECT_EQ(draft.id, "channel-followup:task:t1");
    EXPECT_EQ(draft.to, std::vector<std::string> { "bo@example.com" });
    EXPECT_EQ(draft.subject, "Follow-up: Send the deck");
    EXPECT_EQ(draft.body, "the March one\n\nDue: 2024-05-02");
    EXPECT_EQ(FollowUps::taskFollowUpDraft(task("t2", "x", ChannelTaskStatus::todo, "2024-05-02"), display).body,
        "\n\nDue: 2024-05-02");
    EXPECT_TRUE(FollowUps::taskFollowUpDraft(task("t3", "x", ChannelTaskStatus::todo, std::nullopt, "u-cy"), display)
                    .to.empty());
}

TEST(ChannelFollowUps, SubjectsKeepOtherPeoplesTextOnOneLine)
{
    struct Case {
        const char* text;
        const char* subject;
    };
    const std::vector<Case> cases {
        { "design\r\nBcc: all@example.com", "design  Bcc: all@example.com" },
        { "tab\there", "tab here" },
        { "bell\a and\u0085next", "bell  and next" },
        { "para\u2029graph", "para graph" },
        { "Überprüfung — ok", "Überprüfung — ok" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FollowUps::subjectLine(c.text), c.subject) << c.text;
        EXPECT_EQ(FollowUps::memberFollowUpDraft({ ChannelMemberDisplay { "u", std::nullopt, "member" }, {} }, c.text)
                      .subject,
            std::string("Follow-up: ") + c.subject);
        EXPECT_EQ(FollowUps::taskFollowUpDraft(task("t", c.text), nullptr).subject, std::string("Follow-up: ") + c.subject);
    }
}

TEST(ChannelFollowUps, ASendWithoutAComposerSaysSoAndTheNextClearsIt)
{
    ModelFixture f;
    const auto page = CorvelleUI::ChannelPageViewModel::create(
        Channel { .id = "c1", .name = "design" }, f.service, std::nullopt, {}, f.runtime());
    const auto draft = page->tasks().taskFollowUpDraft(task("t1", "x"));
    page->tasks().sendFollowUpEmail(draft);
    EXPECT_EQ(page->tasks().followUpError(), "Couldn't open the email composer.");
    std::vector<std::optional<std::string>> senders;
    bool opens = false;
    page->callbacks.selfEmail = "ana@example.com";
    page->callbacks.sendEmail = [&](const ZibboCore::EmailDraft&, const std::optional<std::string>& sender) {
        senders.push_back(sender);
        return opens;
    };
    page->tasks().sendFollowUpEmail(draft);
    EXPECT_EQ(page->tasks().followUpError(), std::nullopt) << "a new send clears the last error";
    EXPECT_TRUE(senders.empty()) << "the mail client opens off the UI thread";
    f.settle();
    EXPECT_EQ(page->tasks().followUpError(), "Couldn't open the email composer.");
    opens = true;
    page->tasks().sendFollowUpEmail(draft);
    f.settle();
    EXPECT_EQ(page->tasks().followUpError(), std::nullopt);
    // A composer that throws is one that did not open.
    page->callbacks.sendEmail = [](const ZibboCore::EmailDraft&, const std::optional<std::string>&) -> bool {
        throw std::runtime_error("no mail client");
    };
    page->tasks().sendFollowUpEmail(draft);
    f.settle();
    EXPECT_EQ(page->tasks().followUpError(), "Couldn't open the email composer.");
    EXPECT_EQ(senders, (std::vector<std::optional<std::string>> { "ana@example.com", "ana@example.com" }));
}

TEST(ChannelTaskPatch, TheStoredRowReplacesTheTaskOnlyWhenTheServerAnswers)
{
    ModelFixture f;
    f.service->members = { ChannelMember { .channelID = "c1", .userID = "u-ana", .role = ChannelRole::owner } };
    f.service->tasks = { task("t1", "Send the deck"), task("t2", "Book the room") };
    const auto page = CorvelleUI::ChannelPageViewModel::create(Channel { .id = "c1", .ownerID = "u-ana", .name = "design" },
        f.service, ChannelsIdentity { "t", "u-ana", "ana@example.com" }, {}, f.runtime());
    page->callbacks = f.callbacks();
    page->feed().load();
    f.settle();
    ASSERT_EQ(page->tasks().list().size(), 2u);

    page->tasks().patchTask(page->tasks().list()[1], TaskPatch { .status = ChannelTaskStatus::done });
    EXPECT_EQ(page->tasks().list()[1].status, ChannelTaskStatus::todo) << "no row moves before the answer";
    f.settle();
    EXPECT_EQ(page->tasks().list()[1].status, ChannelTaskStatus::done);
    EXPECT_EQ(page->tasks().taskError(), std::nullopt);

    // A task the server does not know: the page keeps its rows and says why.
    page->tasks().patchTask(task("t9", "gone"), TaskPatch { .title = "x" });
    f.settle();
    EXPECT_EQ(page->tasks().taskError(), std::string(ChannelsError::server("no such task").userMessage()));
    EXPECT_EQ(page->tasks().list().size(), 2u);
    f.service->failures["updateTask:t1"] = std::make_exception_ptr(std::runtime_error("reset by peer"));
    page->tasks().patchTask(page->tasks().list()[0], TaskPatch { .title = "y" });
    f.settle();
    EXPECT_EQ(page->tasks().taskError(), "Something went wrong — please try again.");
    EXPECT_EQ(page->tasks().list()[0].title, "Send the deck");
}

} // namespace
