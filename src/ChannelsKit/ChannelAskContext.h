#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ChannelsKit/ChannelRows.h"
#include "ChannelsKit/SessionRows.h"

namespace ChannelsKit {

// What a question to the companion in a channel is sent with: the calls the whole channel may
// read (woven from their members' sides), the shared page, open tasks and recent chat. Pure; any
// thread. `build` weaves up to eight calls, so it runs off the UI thread.
struct ChannelAskContext {
    struct SessionEntry {
        std::string title;
        std::optional<std::string> summary;
        std::optional<std::string> note;
        std::vector<std::string> excerpt;

        bool operator==(const SessionEntry&) const = default;
    };

    // One earlier turn of the user's own conversation with the companion in this channel.
    struct Turn {
        enum class Role { user, assistant };
        Role role = Role::user;
        std::string text;

        bool operator==(const Turn&) const = default;
    };

    std::vector<SessionEntry> sessions;
    std::optional<std::string> overview;
    std::vector<std::string> tasks;
    // Members' messages, and the companion's rows written for other members (any member can write
    // a row that calls itself the companion's), each under the name of the member who wrote it.
    std::vector<std::string> recentChat;
    // The user's own questions to the companion, each followed by the answer this user's program
    // posted for it, oldest first: the only rows handed to the model as its own earlier words.
    std::vector<Turn> earlierTurns;
    bool redirectRestricted = false;
    std::int64_t searchedCallCount = 0;

    bool operator==(const ChannelAskContext&) const = default;

    static constexpr std::size_t maxCalls = 8;
    static constexpr std::size_t maxExcerptLines = 12;
    static constexpr std::size_t maxChatMessages = 30;
    // Question and answer pairs in `earlierTurns`.
    static constexpr std::size_t maxEarlierAnswers = 6;
    static const std::string restrictedReply;
    // The system prompt.
    static const std::string personaPrompt;

    // `sessions` newest first as the backend lists them; `recordings` by session id; `chat`
    // oldest first; `myUserID` the asker's (none: no row is the user's own).
    static ChannelAskContext build(const std::vector<CallSession>& sessions,
        const std::map<std::string, std::vector<ChannelRecording>>& recordings,
        const std::optional<std::string>& overview, const std::vector<ChannelTask>& tasks,
        const std::vector<ChannelMessage>& chat, const std::map<std::string, std::string>& memberNames,
        const std::optional<std::string>& myUserID = std::nullopt);

    // The user message: the five sections and the question, unchanged.
    std::string prompt(std::string_view question) const;

    // "· asked by NAME — searched N calls".
    static std::string attribution(std::string_view name, std::int64_t count);
    // The model's reply as posted: trimmed, with the restricted-call redirect when asked for, and
    // the attribution line.
    static std::string finalReply(std::string_view reply, bool redirect, std::string_view name, std::int64_t count);
};

} // namespace ChannelsKit
