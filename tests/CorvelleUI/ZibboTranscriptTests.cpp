// The assistant's transcript on its own: the messages it is handed and their rows, what it reads
// of the chat around it, and copy and open source by message id. Loading pages and the export's
// write run through the chat's model in ZibboViewModelChatTests.
#include "CorvelleUI/Assistant/ZibboTranscript.h"

#include <optional>
#include <string>
#include <vector>

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using CorvelleUI::ZibboServices;
using CorvelleUI::ZibboTranscript;
using Role = Store::ZibboMessage::Role;

Store::ZibboMessage transcriptMessage(
    std::string id, std::string conversationID, std::vector<Store::ZibboSource> sources = {})
{
    auto content = "text of " + id;
    return Store::ZibboMessage { .id = std::move(id),
        .conversationID = std::move(conversationID),
        .role = Role::assistant,
        .content = std::move(content),
        .createdAt = Support::Date::now(),
        .sources = std::move(sources) };
}

TEST(ZibboTranscript, ChangesItsMessagesInsideTheChatsHookAndAdoptsOnlyTheUnstoredQuestion)
{
    ZibboServices services;
    int changes = 0;
    std::vector<std::size_t> sizesSeenAfter;
    ZibboTranscript* seen = nullptr;
    ZibboTranscript transcript(services,
        ZibboTranscript::Hooks {
            .selectedID = [] { return std::optional<std::string>("C-1"); },
            .selectedTitle = [] { return std::string("Plans / Q3"); },
            .changingMessages =
                [&](const std::function<void()>& change) {
                    ++changes;
                    change();
                    sizesSeenAfter.push_back(seen->messages().size());
                },
        });
    seen = &transcript;

    transcript.setMessages({ transcriptMessage("A-1", "C-1"), transcriptMessage("Q-local", "") });
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sizesSeenAfter, std::vector<std::size_t> { 2 }) << "the change runs inside the hook";
    EXPECT_EQ(transcript.chatRows()->count(), 2);

    transcript.adoptConversation("C-2");
    ASSERT_EQ(transcript.messages().size(), 2u);
    EXPECT_EQ(transcript.messages()[0].conversationID, "C-1");
    EXPECT_EQ(transcript.messages()[1].conversationID, "C-2");

    transcript.setMessages({});
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(transcript.chatRows()->count(), 0);
    EXPECT_EQ(transcript.exportFileName(), QStringLiteral("Plans - Q3.md"));
}

TEST(ZibboTranscript, CopiesAndOpensOnlyAKnownMessageAndSource)
{
    std::vector<std::string> copied;
    std::vector<std::string> opened;
    bool clipboardAccepts = true;
    ZibboServices services;
    services.copyText = [&](const std::string& text) {
        copied.push_back(text);
        return clipboardAccepts;
    };
    services.onOpenSource = [&](const Store::ZibboSource& source) { opened.push_back(source.id); };
    ZibboTranscript transcript(services, {});
    transcript.setMessages({ transcriptMessage("A-1", "C-1",
        { Store::ZibboSource { "rec-1", "call", std::nullopt, Support::Date::now() },
            Store::ZibboSource { "rec-2", "note", std::nullopt, Support::Date::now() } }) });

    EXPECT_TRUE(transcript.copyMessage(QStringLiteral("A-1")));
    EXPECT_FALSE(transcript.copyMessage(QStringLiteral("A-2")));
    clipboardAccepts = false;
    EXPECT_FALSE(transcript.copyMessage(QStringLiteral("A-1")));
    EXPECT_EQ(copied, (std::vector<std::string> { "text of A-1", "text of A-1" }));

    const struct {
        const char* messageID;
        int index;
    } asks[] = { { "A-1", 1 }, { "A-1", 2 }, { "A-1", -1 }, { "A-2", 0 }, { "A-1", 0 } };
    for (const auto& ask : asks) {
        transcript.openSource(QString::fromLatin1(ask.messageID), ask.index);
    }
    EXPECT_EQ(opened, (std::vector<std::string> { "rec-2", "rec-1" }));
}

TEST(ZibboTranscript, TellsOnlyAChangeOfOlderMessagesAndAsksNothingWithoutAStore)
{
    ZibboServices services;
    ZibboTranscript transcript(services,
        ZibboTranscript::Hooks {
            .selectedID = [] { return std::optional<std::string>("C-1"); },
        });
    transcript.setMessages({ transcriptMessage("A-1", "C-1") });
    QSignalSpy changed(&transcript, &ZibboTranscript::hasOlderMessagesChanged);

    transcript.setHasOlderMessages(true);
    transcript.setHasOlderMessages(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(transcript.hasOlderMessages());

    transcript.loadOlderMessages();
    EXPECT_TRUE(transcript.hasOlderMessages()) << "no store, no page: the flag stays";
    EXPECT_EQ(transcript.messages().size(), 1u);
    EXPECT_FALSE(transcript.exportConversation(QUrl::fromLocalFile(QStringLiteral("/tmp/x.md")))) << "no file writer";
    transcript.setHasOlderMessages(false);
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
