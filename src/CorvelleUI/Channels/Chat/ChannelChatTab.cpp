// The chat: the composer's mentions, the send with its optimistic row, and the companion's answer.

#include "CorvelleUI/Channels/Chat/ChannelChatTab.h"

#include "CorvelleUI/Channels/ChannelContext.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"

#include "ChannelsKit/ChannelAskContext.h"
#include "CorvelleUI/Channels/ChannelPageCopy.h"
#include "CorvelleUI/Channels/ChannelPageSetter.h"
#include "Support/Text.h"
#include "Support/Uuid.h"

#include <algorithm>
#include <variant>

namespace CorvelleUI {

using ChannelsKit::ChannelMessage;

ChannelChatTab::ChannelChatTab(ChannelContext& context, ChannelPageViewModel& page)
    : QObject(&page)
    , context_(context)
    , page_(page)
{
    // The mention list offers the members there are now.
    connect(&page_, &ChannelPageViewModel::membersChanged, this, &ChannelChatTab::mentionSuggestionsChanged);
}

CHANNEL_PAGE_SETTER(ChannelChatTab, setMessageError, messageError_, std::optional<std::string>, messageErrorChanged)
CHANNEL_PAGE_SETTER(ChannelChatTab, setIsSending, isSending_, bool, isSendingChanged)
CHANNEL_PAGE_SETTER(ChannelChatTab, setZibboThinking, zibboThinking_, bool, zibboThinkingChanged)
CHANNEL_PAGE_SETTER(ChannelChatTab, setZibboAskError, zibboAskError_, std::optional<std::string>, zibboAskErrorChanged)
CHANNEL_PAGE_SETTER(ChannelChatTab, setMentionHighlightIndex, mentionHighlightIndex_, int, mentionHighlightIndexChanged)

void ChannelChatTab::setMessageDraft(std::string draft)
{
    if (draft == messageDraft_) {
        return;
    }
    messageDraft_ = std::move(draft);
    mentionSuppressed_ = false;
    Q_EMIT messageDraftChanged();
    Q_EMIT mentionSuggestionsChanged();
}

void ChannelChatTab::insertMention(const ChannelMemberDisplay& member)
{
    const auto active = ChannelMentions::activeMentionQuery(messageDraft_);
    if (!active) {
        return;
    }
    const auto name = ChannelMentions::memberShortName(member.email, member.userID);
    setMessageDraft(messageDraft_.substr(0, active->position) + "@" + name + " ");
    mentionTokens_.push_back({ name, member.userID });
    setMentionHighlightIndex(0);
}

void ChannelChatTab::insertZibboMention()
{
    const auto active = ChannelMentions::activeMentionQuery(messageDraft_);
    if (!active) {
        return;
    }
    setMessageDraft(messageDraft_.substr(0, active->position) + "@" + std::string(ChannelMentions::zibboHandle) + " ");
    setMentionHighlightIndex(0);
}

std::optional<ActiveMention> ChannelChatTab::activeMentionQuery() const
{
    return ChannelMentions::activeMentionQuery(messageDraft_);
}

std::vector<ChannelMemberDisplay> ChannelChatTab::matchingMentionMembers() const
{
    const auto active = activeMentionQuery();
    if (!active) {
        return {};
    }
    const auto query = Support::Text::lowercased(active->query);
    const auto startsWithQuery
        = [&](const std::string& text) { return Support::Text::lowercased(text).starts_with(query); };
    std::vector<ChannelMemberDisplay> matching;
    for (auto& member : context_.memberDisplays()) {
        if (query.empty() || startsWithQuery(ChannelMentions::memberShortName(member.email, member.userID))
            || (member.email && startsWithQuery(*member.email))) {
            matching.push_back(std::move(member));
        }
    }
    return matching;
}

std::vector<ChannelMentionRow> ChannelChatTab::mentionSuggestions() const
{
    const auto active = activeMentionQuery();
    if (!active) {
        return {};
    }
    std::vector<ChannelMentionRow> rows;
    if (std::string_view(ChannelMentions::zibboHandle).starts_with(Support::Text::lowercased(active->query))) {
        rows.push_back(ChannelMentionRow::zibbo());
    }
    for (auto& member : matchingMentionMembers()) {
        rows.push_back(ChannelMentionRow { std::move(member) });
    }
    return rows;
}

bool ChannelChatTab::showsMentionSuggestions() const
{
    return !mentionSuppressed_ && activeMentionQuery() && !mentionSuggestions().empty();
}

void ChannelChatTab::moveMentionHighlight(int delta)
{
    const auto count = static_cast<int>(mentionSuggestions().size());
    if (count == 0) {
        setMentionHighlightIndex(0);
        return;
    }
    const auto moved = static_cast<long long>(mentionHighlightIndex_) + delta;
    setMentionHighlightIndex(static_cast<int>(std::clamp<long long>(moved, 0, count - 1)));
}

void ChannelChatTab::acceptMentionHighlight()
{
    const auto rows = mentionSuggestions();
    if (rows.empty()) {
        return;
    }
    const auto index = mentionHighlightIndex_ >= 0 && mentionHighlightIndex_ < static_cast<int>(rows.size())
        ? static_cast<std::size_t>(mentionHighlightIndex_)
        : 0;
    const auto& row = rows[index];
    if (row.member) {
        insertMention(*row.member);
    } else {
        insertZibboMention();
    }
}

void ChannelChatTab::dismissMentions()
{
    if (mentionSuppressed_) {
        return;
    }
    mentionSuppressed_ = true;
    Q_EMIT mentionSuggestionsChanged();
}

void ChannelChatTab::sendMessage()
{
    if (!context_.service()) {
        return;
    }
    const auto text = Support::Text::trimmed(messageDraft_);
    if (text.empty()) {
        return;
    }
    const auto mentionIDs = ChannelMentions::mentionUserIDs(text, mentionTokens_);
    auto tokens = mentionTokens_;
    const auto temporaryID = "temp-" + Support::newUuidString();
    page_.messageModel()->append(ChannelMessage {
        .id = temporaryID,
        .channelID = context_.channel().id,
        .userID = context_.identity() ? context_.identity()->userID : std::string(),
        .content = text,
        .mentions = mentionIDs,
        .createdAt = std::nullopt,
        .authorKind = "member",
        .onBehalfOf = std::nullopt,
    });
    setMessageDraft("");
    mentionTokens_.clear();
    setIsSending(true);
    setMessageError(std::nullopt);
    const bool asksZibbo = ChannelMentions::mentionsZibbo(text);

    const Support::AsyncFlow flow(context_.runtime().executor, context_.runtime().mainQueue);
    flow.attempt(
        page_.weak_from_this(),
        [service = context_.service(), channelID = context_.channel().id, text, mentionIDs](
            std::stop_token stop) { return service->postMessageWithMentions(channelID, text, mentionIDs, stop); },
        [this, temporaryID, text, asksZibbo](ChannelPageViewModel&, const ChannelMessage& posted) {
            if (const auto row = page_.messageModel()->indexOf(temporaryID)) {
                page_.messageModel()->replace(*row, posted);
            } else if (!page_.messageModel()->contains(posted.id)) {
                // A refresh replaced the list meanwhile and may have listed before the post
                // landed; the feed never brings the user's own message, so it goes in here.
                page_.messageModel()->append(posted);
            }
            setIsSending(false);
            if (asksZibbo) {
                askZibbo(ChannelMentions::zibboQuestion(text));
            }
        },
        [this, temporaryID, text, tokens = std::move(tokens)](
            ChannelPageViewModel&, const std::exception& failure) mutable {
            page_.noteRefusal(failure);
            page_.messageModel()->removeID(temporaryID);
            setMessageDraft(text);
            mentionTokens_ = std::move(tokens);
            setMessageError(channelFailureText(failure));
            setIsSending(false);
        });
}

void ChannelChatTab::askZibbo(std::string question)
{
    if (!context_.service() || !page_.callbacks.channelAsk) {
        return;
    }
    const auto token = ++zibboAskToken_;
    ++zibboInFlight_;
    setZibboThinking(true);
    setZibboAskError(std::nullopt);

    struct Snapshot {
        std::vector<ChannelsKit::ChannelTask> openTasks;
        std::vector<ChannelMessage> chat;
        std::map<std::string, std::string> names;
        std::string asker;
        std::string onBehalfOf;
    };
    Snapshot snapshot;
    for (const auto& task : page_.tasks().list()) {
        if (!task.visibilityRecordingID) {
            snapshot.openTasks.push_back(task);
        }
    }
    snapshot.chat = page_.messages();
    snapshot.names = context_.memberNameMap();
    if (const auto me = context_.identity() ? context_.memberDisplay(context_.identity()->userID) : std::nullopt) {
        snapshot.asker = ChannelMentions::memberShortName(me->email, me->userID);
        snapshot.onBehalfOf = me->userID;
    } else {
        snapshot.asker = "someone";
    }

    const Support::AsyncFlow flow(context_.runtime().executor, context_.runtime().mainQueue);
    flow.run(
        page_.shared_from_this(),
        [service = context_.service(), ask = page_.callbacks.channelAsk, channelID = context_.channel().id,
            question = std::move(question),
            snapshot = std::move(snapshot)](std::stop_token stop) -> std::variant<ChannelMessage, std::string> {
            const std::string failed = ChannelPageCopy::zibboCouldNotAnswer;
            try {
                std::vector<ChannelsKit::CallSession> sessions;
                try {
                    sessions = service->listSessions(channelID, stop);
                } catch (...) {
                    // No calls to search: the answer comes from the page, the tasks and the chat.
                }
                std::map<std::string, std::vector<ChannelsKit::ChannelRecording>> recordings;
                std::vector<std::string> sharedIDs;
                for (const auto& session : sessions) {
                    if (session.deletedAt || session.visibility != "channel" || sharedIDs.size() == 8) {
                        continue;
                    }
                    sharedIDs.push_back(session.id);
                }
                for (const auto& id : sharedIDs) {
                    try {
                        recordings[id] = service->listContributions(channelID, id, stop);
                    } catch (...) {
                        // A call whose recordings do not load is searched without them.
                    }
                }
                std::optional<std::string> overview;
                try {
                    if (const auto page = service->getPage(channelID, stop)) {
                        overview = page->content;
                    }
                } catch (...) {
                    // No shared page.
                }
                std::map<std::string, ChannelsKit::SessionAnalysis> analyses;
                try {
                    for (auto& analysis : service->fetchAnalyses(sharedIDs, stop)) {
                        analyses.emplace(analysis.sessionID, analysis);
                    }
                } catch (...) {
                    // Without analyses the calls carry no summary.
                }
                for (auto& session : sessions) {
                    if (session.visibility != "channel") {
                        continue;
                    }
                    const auto analysis = analyses.find(session.id);
                    const bool inherits = analysis != analyses.end() && analysis->second.visibility == "inherit";
                    session.canonicalSummary = inherits ? analysis->second.summary : std::nullopt;
                    session.canonicalNote = inherits ? analysis->second.note : std::nullopt;
                }
                const auto context = ChannelsKit::ChannelAskContext::build(sessions, recordings, overview,
                    snapshot.openTasks, snapshot.chat, snapshot.names, snapshot.onBehalfOf);
                const auto reply = ask(ChannelsKit::ChannelAskContext::personaPrompt, context.earlierTurns,
                    context.prompt(question), stop);
                if (!reply) {
                    return failed;
                }
                const auto content = ChannelsKit::ChannelAskContext::finalReply(
                    *reply, context.redirectRestricted, snapshot.asker, context.searchedCallCount);
                return service->postZibboMessage(channelID, content, snapshot.onBehalfOf, stop);
            } catch (...) {
                return failed;
            }
        },
        [this, token](std::variant<ChannelMessage, std::string> outcome) {
            if (const auto* message = std::get_if<ChannelMessage>(&outcome)) {
                if (!page_.messageModel()->contains(message->id)) {
                    page_.messageModel()->append(*message);
                }
                finishAsk(token, std::nullopt);
            } else {
                finishAsk(token, std::get<std::string>(outcome));
            }
        });
}

void ChannelChatTab::finishAsk(std::uint64_t token, std::optional<std::string> error)
{
    --zibboInFlight_;
    if (token == zibboAskToken_) {
        setZibboThinking(zibboInFlight_ > 0);
        setZibboAskError(std::move(error));
    } else if (zibboInFlight_ == 0) {
        setZibboThinking(false);
    }
}

} // namespace CorvelleUI
