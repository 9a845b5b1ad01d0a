// The chat composer's mention list: which rows the "@" word being typed suggests, the highlight
// the arrow keys move, and what a pick writes into the draft and sends.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "CorvelleUI/Channels/ChannelModelFixture.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"

namespace {

using namespace ChannelModelTesting;
using CorvelleUI::ChannelMentionRow;
using CorvelleUI::ChannelPageViewModel;

const std::string mentionMe = "u-ana";

struct MentionFixture : ModelFixture {
    Channel channel { .id = "c1", .ownerID = mentionMe, .name = "design" };
    std::shared_ptr<ChannelPageViewModel> page;

    explicit MentionFixture(std::vector<std::pair<std::string, std::optional<std::string>>> people = {
                                { mentionMe, "ana@example.com" },
                                { "u-ann", "ann.lee@example.com" },
                                { "u-zil", "Zilla@example.com" },
                                { "u-ozi", "ozi@zion.example" },
                                { "u-zed", std::nullopt },
                            })
    {
        Seeds seeds;
        for (const auto& [userID, email] : people) {
            seeds.members.push_back(ChannelMember { .channelID = "c1", .userID = userID });
            if (email) {
                seeds.emailByUserID[userID] = *email;
            }
        }
        page = ChannelPageViewModel::create(
            channel, service, ChannelsIdentity { "token-a", mentionMe, "ana@example.com" }, std::move(seeds), runtime());
        page->callbacks = callbacks();
    }
    using Seeds = ChannelPageViewModel::Seeds;

    std::vector<std::string> suggested() const
    {
        std::vector<std::string> ids;
        for (const auto& row : page->chat().mentionSuggestions()) {
            ids.push_back(row.id());
        }
        return ids;
    }
};

TEST(ChannelMentionSuggestions, TheTypedWordPicksTheRows)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases {
        { "@", { "__zibbo__", mentionMe, "u-ann", "u-zil", "u-ozi", "u-zed" } },
        { "hi @", { "__zibbo__", mentionMe, "u-ann", "u-zil", "u-ozi", "u-zed" } },
        { "@zi", { "__zibbo__", "u-zil" } },
        { "@ZI", { "__zibbo__", "u-zil" } },
        { "@zibbo", { "__zibbo__" } },
        { "@zibbo2", {} },
        { "@an", { mentionMe, "u-ann" } },
        { "@ann.", { "u-ann" } },
        { "@ann.lee@ex", { "u-ann" } },
        { "@uz", { "u-zed" } },
        { "hi@", {} },
        { "hi @an there", {} },
        { "", {} },
    };
    MentionFixture f;
    for (const auto& [draft, rows] : cases) {
        SCOPED_TRACE(draft);
        f.page->chat().setMessageDraft(draft);
        EXPECT_EQ(f.suggested(), rows);
        EXPECT_EQ(f.page->chat().showsMentionSuggestions(), !rows.empty());
    }
}

TEST(ChannelMentionSuggestions, ADismissedListStaysClosedUntilTheDraftChanges)
{
    MentionFixture f;
    f.page->chat().setMessageDraft("hi @a");
    ASSERT_TRUE(f.page->chat().showsMentionSuggestions());
    QSignalSpy changed(&f.page->chat(), &CorvelleUI::ChannelChatTab::mentionSuggestionsChanged);
    f.page->chat().dismissMentions();
    EXPECT_FALSE(f.page->chat().showsMentionSuggestions());
    EXPECT_FALSE(f.page->chat().mentionSuggestions().empty()) << "the rows are still there, only hidden";
    f.page->chat().setMessageDraft("hi @a");
    EXPECT_FALSE(f.page->chat().showsMentionSuggestions()) << "the same text is no keystroke";
    f.page->chat().setMessageDraft("hi @an");
    EXPECT_TRUE(f.page->chat().showsMentionSuggestions());
    EXPECT_EQ(changed.count(), 2);
}

TEST(ChannelMentionSuggestions, TheHighlightStopsAtBothEndsAndAcceptsTheFirstRowPastTheEnd)
{
    MentionFixture f;
    f.page->chat().moveMentionHighlight(3);
    EXPECT_EQ(f.page->chat().mentionHighlightIndex(), 0) << "no list, no highlight";

    f.page->chat().setMessageDraft("@");
    f.page->chat().moveMentionHighlight(-1);
    EXPECT_EQ(f.page->chat().mentionHighlightIndex(), 0);
    f.page->chat().moveMentionHighlight(100);
    EXPECT_EQ(f.page->chat().mentionHighlightIndex(), 5);
    f.page->chat().moveMentionHighlight(-2);
    EXPECT_EQ(f.page->chat().mentionHighlightIndex(), 3);

    // The list narrows to two rows under the highlight: the first is taken.
    f.page->chat().setMessageDraft("@an");
    f.page->chat().acceptMentionHighlight();
    EXPECT_EQ(f.page->chat().messageDraft(), "@ana ");
    EXPECT_EQ(f.page->chat().mentionHighlightIndex(), 0);
    EXPECT_FALSE(f.page->chat().showsMentionSuggestions()) << "a pick ends with a space";

    f.page->chat().setMessageDraft("ask @z");
    f.page->chat().acceptMentionHighlight();
    EXPECT_EQ(f.page->chat().messageDraft(), "ask @zibbo ");
    EXPECT_TRUE(f.page->chat().mentionTokens().size() == 1) << "the companion leaves no token";

    f.page->chat().setMessageDraft("no word");
    f.page->chat().acceptMentionHighlight();
    EXPECT_EQ(f.page->chat().messageDraft(), "no word");
}

TEST(ChannelMentionSuggestions, APickWritesTheShortNameAndSendsItsMemberOnce)
{
    MentionFixture f;
    f.page->chat().setMessageDraft("hi @an");
    f.page->chat().moveMentionHighlight(1);
    f.page->chat().acceptMentionHighlight();
    EXPECT_EQ(f.page->chat().messageDraft(), "hi @ann.lee ");
    EXPECT_EQ(f.page->chat().mentionTokens(), (std::vector<CorvelleUI::MentionToken> { { "ann.lee", "u-ann" } }));
    f.page->chat().setMessageDraft(f.page->chat().messageDraft() + "and @ann.lee again");
    f.page->chat().sendMessage();
    f.settle();
    ASSERT_FALSE(f.page->messages().empty());
    EXPECT_EQ(f.page->messages().back().mentions, (std::vector<std::string> { "u-ann" }));

    f.page->chat().setMessageDraft("hi @an");
    f.page->chat().acceptMentionHighlight();
    f.page->chat().setMessageDraft("hi ana ");
    f.page->chat().sendMessage();
    f.settle();
    EXPECT_TRUE(f.page->messages().back().mentions.empty()) << "with its @ gone the pick mentions nobody";
}

TEST(ChannelMentionSuggestions, TwoMembersPickedUnderOneNameAreBothSent)
{
    MentionFixture f({ { mentionMe, "ana@example.com" }, { "u-sam1", "sam@one.example" }, { "u-sam2", "sam@two.example" } });
    f.page->chat().setMessageDraft("@sam");
    ASSERT_EQ(f.suggested(), (std::vector<std::string> { "u-sam1", "u-sam2" }));
    f.page->chat().acceptMentionHighlight();
    f.page->chat().setMessageDraft(f.page->chat().messageDraft() + "@sa");
    f.page->chat().moveMentionHighlight(1);
    f.page->chat().acceptMentionHighlight();
    f.page->chat().setMessageDraft("@sam can you two check?");
    f.page->chat().sendMessage();
    f.settle();
    EXPECT_EQ(f.page->messages().back().mentions, (std::vector<std::string> { "u-sam1", "u-sam2" }));
}

TEST(ChannelMentionSuggestions, ARowDrawsTheMentionsOfItsNamesAndEachUserHasALabel)
{
    using Run = CorvelleUI::MentionRun;
    EXPECT_EQ(CorvelleUI::ChannelMentions::mentionHighlightRuns("hi @ann.lee, and @annie", { "ann.lee", "ann" }),
        (std::vector<Run> { { "hi ", false }, { "@ann.lee", true }, { ", and @annie", false } }));
    EXPECT_TRUE(CorvelleUI::ChannelMentions::mentionHighlightRuns("", { "ann" }).empty());

    MentionFixture f;
    EXPECT_EQ(f.page->context().mentionLabel("u-ann"), "ann.lee");
    EXPECT_EQ(f.page->context().mentionLabel("u-zed"), "UZ") << "no address: initials";
    EXPECT_EQ(f.page->context().mentionLabel("u-left"), "UL") << "a user who left is still named";
}

} // namespace
