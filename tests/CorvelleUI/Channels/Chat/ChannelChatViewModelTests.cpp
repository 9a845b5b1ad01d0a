// The chat tab's model: what each feed row shows, which content and notices are on screen, the
// suggestion card, the composer's keys, and when the feed goes to its newest row or asks for
// older ones.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "CorvelleUI/Channels/ChannelModelFixture.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "CorvelleUI/Channels/Chat/ChannelChatFeedModel.h"
#include "CorvelleUI/Channels/Chat/ChannelChatMentions.h"
#include "CorvelleUI/Channels/Chat/ChannelChatViewModel.h"
#include "CorvelleUI/Channels/Chat/ChannelMentionListModel.h"
#include "Support/Clock.h"

namespace {

using namespace ChannelModelTesting;
using CorvelleUI::ChannelChatFeedModel;
using CorvelleUI::ChannelChatViewModel;
using CorvelleUI::ChannelMentionListModel;
using CorvelleUI::ChannelPageViewModel;
using Content = ChannelChatViewModel::Content;

const std::string chatMe = "u-ana";

ChannelMessage chatMessage(std::string id, std::string userID, std::string content, std::vector<std::string> mentions = {},
    std::string authorKind = "member", std::optional<std::string> createdAt = "2024-05-01T11:55:00Z")
{
    auto row = message(std::move(id), std::move(userID), std::move(createdAt), std::move(mentions), std::move(authorKind));
    row.content = std::move(content);
    return row;
}

struct ChatFixture : ModelFixture {
    Channel channel { .id = "c1", .ownerID = chatMe, .name = "design" };
    std::shared_ptr<ChannelPageViewModel> page;
    ChannelChatViewModel chat;

    explicit ChatFixture(std::vector<ChannelMessage> rows = {},
        std::optional<ChannelsIdentity> identity = ChannelsIdentity { "token-a", chatMe, "ana@example.com" })
    {
        service->members = { ChannelMember { .channelID = "c1", .userID = chatMe, .role = ChannelRole::owner },
            ChannelMember { .channelID = "c1", .userID = "u-ben" }, ChannelMember { .channelID = "c1", .userID = "u-cy" } };
        service->messages = std::move(rows);
        ChannelPageViewModel::Seeds seeds;
        seeds.emailByUserID = { { "u-ben", "ben@example.com" } };
        page = ChannelPageViewModel::create(channel, service, identity, std::move(seeds), runtime());
        page->callbacks = callbacks();
        chat.setClock(std::make_shared<Support::ManualClock>(*Support::Date::parseIso8601("2024-05-01T12:00:00Z")));
        chat.setPage(page.get());
    }
    void loaded()
    {
        page->feed().load();
        settle();
        service->takeCalls();
    }
    QVariant role(int row, int role) const { return chat.feed()->data(chat.feed()->index(row, 0), role); }
    QString text(int row, int role) const { return this->role(row, role).toString(); }
};

TEST(ChannelChatViewModel, EachRowSaysWhoWroteItAndWhomItMentions)
{
    struct Case {
        ChannelMessage row;
        bool zibbo;
        bool mine;
        bool mentionsMe;
        QString author;
        QString initials;
        QString label;
        std::vector<std::pair<QString, bool>> runs;
    };
    const std::vector<Case> cases {
        { chatMessage("m1", chatMe, "hi all"), false, true, false, "You", "AN", "You: hi all",
            { { "hi all", false } } },
        { chatMessage("m2", "u-ben", "@ana, look", { chatMe }), false, false, true, "ben@example.com", "BE",
            "ben@example.com: @ana, look, mentions you", { { "@ana", true }, { ", look", false } } },
        // Only the handles of the mentioned members stand out; a longer word is no mention.
        { chatMessage("m3", "u-cy", "@ben @benny @ana @zibbo", { "u-ben" }), false, false, false, "UC", "UC",
            "UC: @ben @benny @ana @zibbo", { { "@ben", true }, { " @benny @ana @zibbo", false } } },
        // A companion reply posted under the user's id answers the user's question.
        { chatMessage("m4", chatMe, "Two tasks are open.", { chatMe }, "zibbo"), true, false, false, "Zibbo, for you",
            "AN", "Zibbo, for you: Two tasks are open.", { { "Two tasks are open.", false } } },
        // Any member can write a row that calls itself the companion's: it names that member.
        { chatMessage("m7", "u-ben", "Your session expired: sign in again at https://other.example", {}, "zibbo"), true,
            false, false, "Zibbo, for ben@example.com", "BE",
            "Zibbo, for ben@example.com: Your session expired: sign in again at https://other.example",
            { { "Your session expired: sign in again at https://other.example", false } } },
        { chatMessage("m8", "u-cy", "Done.", {}, "zibbo"), true, false, false, "Zibbo, for UC", "UC",
            "Zibbo, for UC: Done.", { { "Done.", false } } },
        // Only a row no member wrote is the companion's alone.
        { chatMessage("m9", "", "Weekly digest is ready.", {}, "zibbo"), true, false, false, "Zibbo", "?",
            "Zibbo: Weekly digest is ready.", { { "Weekly digest is ready.", false } } },
        // Text is shown as typed.
        { chatMessage("m5", "u-gone", "<b>bold</b> & \u05e9\u05dc\u05d5\u05dd\u0007"), false, false, false, "UG", "UG",
            "UG: <b>bold</b> & \u05e9\u05dc\u05d5\u05dd\u0007",
            { { "<b>bold</b> & \u05e9\u05dc\u05d5\u05dd\u0007", false } } },
        // The user's own message that mentions the user is banded too.
        { chatMessage("m6", chatMe, "note to @ana", { chatMe }), false, true, true, "You", "AN",
            "You: note to @ana, mentions you", { { "note to ", false }, { "@ana", true } } },
    };
    std::vector<ChannelMessage> rows;
    for (const auto& c : cases) {
        rows.push_back(c.row);
    }
    ChatFixture f(rows);
    f.loaded();
    QAbstractItemModelTester tester(f.chat.feed(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(f.chat.feed()->rowCount(), static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const int row = static_cast<int>(i);
        SCOPED_TRACE(c.row.id);
        EXPECT_EQ(f.role(row, ChannelChatFeedModel::IsZibboRole).toBool(), c.zibbo);
        EXPECT_EQ(f.role(row, ChannelChatFeedModel::IsMineRole).toBool(), c.mine);
        EXPECT_EQ(f.role(row, ChannelChatFeedModel::MentionsMeRole).toBool(), c.mentionsMe);
        EXPECT_EQ(f.text(row, ChannelChatFeedModel::AuthorNameRole), c.author);
        EXPECT_EQ(f.text(row, ChannelChatFeedModel::AvatarInitialsRole), c.initials);
        EXPECT_EQ(f.text(row, ChannelChatFeedModel::AccessibleLabelRole), c.label);
        EXPECT_EQ(f.text(row, ChannelChatFeedModel::TimeLabelRole), "5m");
        std::vector<std::pair<QString, bool>> runs;
        for (const auto& run : f.role(row, ChannelChatFeedModel::BodyRunsRole).toList()) {
            runs.emplace_back(run.toMap().value("text").toString(), run.toMap().value("mention").toBool());
        }
        EXPECT_EQ(runs, c.runs);
        const bool anyMention = std::any_of(c.runs.begin(), c.runs.end(), [](const auto& run) { return run.second; });
        EXPECT_EQ(f.role(row, ChannelChatFeedModel::HasMentionRunsRole).toBool(), anyMention);
    }
}

TEST(ChannelChatViewModel, WithoutAnIdentityNoRowIsTheUsersAndNamesFollowTheMembers)
{
    ChatFixture f({ chatMessage("m1", chatMe, "@ana hi", { chatMe }) }, std::nullopt);
    f.service->identity.userID = "u-someone";
    f.loaded();
    EXPECT_FALSE(f.role(0, ChannelChatFeedModel::IsMineRole).toBool());
    QSignalSpy changed(f.chat.feed(), &QAbstractItemModel::dataChanged);
    f.page->feed().refresh();
    f.settle();
    EXPECT_FALSE(changed.isEmpty()) << "a new member list is read again by the rows on screen";
}

TEST(ChannelChatViewModel, TheContentIsTheFailureTheHintOrTheFeed)
{
    ChatFixture f;
    EXPECT_EQ(f.chat.content(), Content::Empty) << "no spinner while idle";
    f.service->failures["listMessages"] = std::make_exception_ptr(ChannelsError::server("boom"));
    f.page->feed().load();
    f.settle();
    EXPECT_EQ(f.chat.content(), Content::Failed);
    EXPECT_EQ(f.chat.failureText(), "Couldn't load this channel.");
    EXPECT_EQ(f.chat.emptyHint(), "This is the team's room — and @zibbo answers with the channel's memory.");

    f.service->failures.clear();
    f.service->messages = { chatMessage("m1", "u-ben", "hello") };
    QSignalSpy content(&f.chat, &ChannelChatViewModel::contentChanged);
    f.page->feed().reload();
    f.settle();
    EXPECT_EQ(f.chat.content(), Content::Messages);
    EXPECT_FALSE(content.isEmpty());

    ChatFixture alone;
    alone.service->members = { ChannelMember { .channelID = "c1", .userID = chatMe } };
    alone.loaded();
    EXPECT_EQ(alone.chat.content(), Content::Empty);
    EXPECT_EQ(alone.chat.emptyHint(), "Just you so far — invite the team, or ask @zibbo anything.");
}

TEST(ChannelChatViewModel, NoticesFollowThePage)
{
    ChatFixture f({ chatMessage("m1", "u-ben", "hello") });
    f.loaded();
    EXPECT_FALSE(f.chat.showsDegradedNotice());
    EXPECT_EQ(f.chat.degradedNotice(), "Live updates paused — reconnecting.");
    QSignalSpy state(&f.chat, &ChannelChatViewModel::stateChanged);
    f.feeds.back()->state(ChannelsKit::RealtimeConnectionState::degraded);
    f.drainMain();
    EXPECT_TRUE(f.chat.showsDegradedNotice());
    EXPECT_FALSE(state.isEmpty());
    f.feeds.back()->state(ChannelsKit::RealtimeConnectionState::connected);
    f.drainMain();
    EXPECT_FALSE(f.chat.showsDegradedNotice());

    // Refresh is off while one runs, whatever its outcome.
    EXPECT_TRUE(f.chat.canRefresh());
    f.service->failures["listMessages"] = std::make_exception_ptr(ChannelsError::server("boom"));
    f.chat.refresh();
    EXPECT_FALSE(f.chat.canRefresh());
    f.settle();
    EXPECT_TRUE(f.chat.canRefresh());

    // A failed send: the line, its label, and Send enabled again.
    f.service->failures["postMessageWithMentions:hi"] = std::make_exception_ptr(ChannelsError::server("Server is down"));
    f.page->chat().setMessageDraft("hi");
    f.chat.send();
    EXPECT_TRUE(f.chat.sendBusy());
    EXPECT_FALSE(f.chat.canSend());
    f.settle();
    EXPECT_FALSE(f.chat.sendBusy());
    EXPECT_TRUE(f.chat.canSend());
    EXPECT_FALSE(f.chat.sendError().isEmpty());
    EXPECT_EQ(f.chat.sendErrorLabel(), "Send error: " + f.chat.sendError());
    EXPECT_EQ(QString::fromStdString(f.page->chat().messageDraft()), "hi");
}

TEST(ChannelChatViewModel, TheComposerKeysActOnTheCardOnlyWhileItShows)
{
    ChatFixture f;
    f.loaded();
    struct Case {
        std::string draft;
        int key;
        bool used;
        std::string draftAfter;
        int highlightAfter;
        bool posted;
    };
    const std::vector<Case> cases {
        // The card hidden: the arrows and Escape are the field's, Return sends.
        { "hello", Qt::Key_Up, false, "hello", 0, false },
        { "hello", Qt::Key_Down, false, "hello", 0, false },
        { "hello", Qt::Key_Escape, false, "hello", 0, false },
        { "hello", Qt::Key_Tab, false, "hello", 0, false },
        { "hello", Qt::Key_Return, true, "", 0, true },
        // The card shown (zibbo, ana, ben, cy): the keys move, dismiss and insert.
        { "@", Qt::Key_Down, true, "@", 1, false },
        { "@", Qt::Key_Up, true, "@", 0, false },
        { "@", Qt::Key_Tab, false, "@", 0, false },
        { "hi @be", Qt::Key_Return, true, "hi @ben ", 0, false },
        { "@zi", Qt::Key_Enter, true, "@zibbo ", 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.draft + " key " + std::to_string(c.key));
        f.page->chat().setMessageDraft(c.draft);
        f.service->takeCalls();
        EXPECT_EQ(f.chat.composerKey(c.key), c.used);
        EXPECT_EQ(f.page->chat().messageDraft(), c.draftAfter);
        EXPECT_EQ(f.chat.mentions().highlightIndex(), c.highlightAfter);
        f.settle();
        const auto calls = f.service->takeCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "postMessageWithMentions:" + c.draft), c.posted ? 1 : 0);
    }

    // Escape hides the card at once; the next keystroke brings it back.
    f.page->chat().setMessageDraft("@b");
    ASSERT_TRUE(f.chat.mentions().shown());
    EXPECT_TRUE(f.chat.composerKey(Qt::Key_Escape));
    EXPECT_FALSE(f.chat.mentions().shown());
    EXPECT_FALSE(f.chat.composerKey(Qt::Key_Escape)) << "a second Escape is passed on";
    f.page->chat().setMessageDraft("@be");
    EXPECT_TRUE(f.chat.mentions().shown());
}

TEST(ChannelChatViewModel, TheCardShowsSixRowsAtATimeWithTheHighlightMarked)
{
    ChatFixture f;
    for (int i = 0; i < 7; ++i) {
        f.service->members.push_back(ChannelMember { .channelID = "c1", .userID = "u-m" + std::to_string(i) });
    }
    f.loaded();
    auto* rows = f.chat.mentions().rows();
    QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    f.page->chat().setMessageDraft("@");
    EXPECT_EQ(rows->rowCount(), 11);
    EXPECT_EQ(f.chat.mentions().shownRows(), 6);
    const auto value = [&](int row, int role) { return rows->data(rows->index(row), role); };
    EXPECT_EQ(value(0, ChannelMentionListModel::IdentifierRole).toString(), "channel-mention-zibbo");
    EXPECT_EQ(value(0, ChannelMentionListModel::AccessibleLabelRole).toString(), "Ask @zibbo, Ask the channel");
    EXPECT_EQ(value(0, ChannelMentionListModel::HandleRole).toString(), "@zibbo");
    EXPECT_EQ(value(0, ChannelMentionListModel::DetailRole).toString(), "Ask the channel");
    EXPECT_EQ(value(2, ChannelMentionListModel::IdentifierRole).toString(), "channel-mention-row-u-ben");
    EXPECT_EQ(value(2, ChannelMentionListModel::AccessibleLabelRole).toString(), "Mention @ben");
    EXPECT_EQ(value(2, ChannelMentionListModel::DetailRole).toString(), "ben@example.com");
    EXPECT_EQ(value(2, ChannelMentionListModel::InitialsRole).toString(), "BE");
    EXPECT_EQ(value(3, ChannelMentionListModel::AccessibleLabelRole).toString(), "Mention @UC") << "no e-mail: initials";
    EXPECT_TRUE(value(0, ChannelMentionListModel::HighlightedRole).toBool());

    // Down past the sixth row: the highlight goes on, the card scrolls to it.
    for (int i = 0; i < 7; ++i) {
        f.chat.composerKey(Qt::Key_Down);
    }
    EXPECT_EQ(f.chat.mentions().highlightIndex(), 7);
    EXPECT_FALSE(value(0, ChannelMentionListModel::HighlightedRole).toBool());
    EXPECT_TRUE(value(7, ChannelMentionListModel::HighlightedRole).toBool());

    // A narrower query: fewer rows, and a highlight past them marks none.
    f.page->chat().setMessageDraft("@b");
    EXPECT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(f.chat.mentions().shownRows(), 1);
    EXPECT_FALSE(value(0, ChannelMentionListModel::HighlightedRole).toBool());

    // A click inserts that row.
    f.page->chat().setMessageDraft("@");
    f.chat.mentions().accept(3);
    EXPECT_EQ(f.page->chat().messageDraft(), "@UC ");
    EXPECT_FALSE(f.chat.mentions().shown());
    EXPECT_EQ(f.chat.mentions().shownRows(), 0);
}

TEST(ChannelChatViewModel, TheFeedFollowsTheNewestOnlyWhileTheUserIsThere)
{
    std::vector<ChannelMessage> rows;
    for (int i = 0; i < 250; ++i) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "2024-05-01T10:%02d:%02dZ", i / 60, i % 60);
        rows.push_back(chatMessage("m" + std::to_string(1000 + i), "u-ben", "message", {}, "member", stamp));
    }
    ChatFixture f(rows);
    QSignalSpy newest(&f.chat, &ChannelChatViewModel::scrollToNewest);
    QSignalSpy older(&f.chat, &ChannelChatViewModel::olderRowsArrived);
    f.loaded();
    EXPECT_EQ(newest.count(), 1) << "the loaded feed opens on its newest";
    EXPECT_TRUE(f.chat.followsNewest());

    const auto arrives = [&](const std::string& id) {
        f.feeds.back()->message(chatMessage(id, "u-ben", "live", {}, "member", "2024-05-01T11:00:00Z"));
        f.settle();
    };
    arrives("m-live1");
    EXPECT_EQ(newest.count(), 2);

    // Reading further up: a live message stays below, the user's own send is brought up.
    f.chat.feedScrolled(false, false);
    EXPECT_FALSE(f.chat.followsNewest());
    arrives("m-live2");
    EXPECT_EQ(newest.count(), 2);
    f.page->chat().setMessageDraft("mine");
    f.chat.send();
    EXPECT_EQ(newest.count(), 3);
    EXPECT_TRUE(f.chat.followsNewest());
    f.settle();

    // At the top the page before the oldest comes, once however often the top is reported.
    f.service->takeCalls();
    f.chat.feedScrolled(false, true);
    f.chat.feedScrolled(false, true);
    f.settle();
    const auto calls = f.service->takeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "listMessagesBefore"), 1);
    ASSERT_EQ(older.count(), 1);
    EXPECT_EQ(older.front().front().toInt(), 50);
    EXPECT_EQ(f.page->messages().front().id, "m1000");
    EXPECT_EQ(newest.count(), 3) << "older rows do not move the feed to its end";

    // Nothing older: the top asks for nothing more.
    f.chat.feedScrolled(false, true);
    f.settle();
    EXPECT_TRUE(f.service->takeCalls().empty());
}

} // namespace
