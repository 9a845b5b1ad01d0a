#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace CorvelleUI {

// One run of a chat text: plain text, or "@" + a name it mentions.
struct MentionPiece {
    std::string text;
    std::optional<std::string> mention;

    bool operator==(const MentionPiece&) const = default;
};

// A run as a chat row draws it: plain, or a mention to highlight.
struct MentionRun {
    std::string text;
    bool isMention = false;

    bool operator==(const MentionRun&) const = default;
};

// A name picked from the suggestion list, as written after "@", and the member it stands for.
struct MentionToken {
    std::string display;
    std::string userID;

    bool operator==(const MentionToken&) const = default;
};

// The "@" word being typed at the end of a draft: its byte offset and the text after the "@".
struct ActiveMention {
    std::size_t position = 0;
    std::string query;

    bool operator==(const ActiveMention&) const = default;
};

// The mention rules of the chat. They work on user-perceived characters, and what counts as a
// letter, a number or white space is Unicode's. Pure; any thread.
namespace ChannelMentions {

// The companion's handle.
inline constexpr std::string_view zibboHandle = "zibbo";

// Cuts `text` into plain runs and mentions of `names` (empty names dropped, repeats merged,
// longest tried first). An "@" followed exactly by a name that is not followed by a letter or
// number is a mention; everything else is plain. The pieces joined give the text back.
std::vector<MentionPiece> splitMentions(std::string_view text, const std::vector<std::string>& names);
// The pieces of `splitMentions`, each only telling whether it is a mention.
std::vector<MentionRun> mentionHighlightRuns(std::string_view text, const std::vector<std::string>& names);
// The user ids of the tokens whose display is mentioned in `text`, in token order, each once.
std::vector<std::string> mentionUserIDs(std::string_view text, const std::vector<MentionToken>& tokens);
bool mentionsZibbo(std::string_view text);
// The text without its "@zibbo" mentions, trimmed.
std::string zibboQuestion(std::string_view text);
// The last "@" at the start or after white space with no white space after it up to the end.
std::optional<ActiveMention> activeMentionQuery(std::string_view draft);
// Avatar initials from an e-mail's local part, else from the user id; "?" when nothing is left.
std::string memberInitials(const std::optional<std::string>& email, std::string_view userID);
// The e-mail's local part, else the initials.
std::string memberShortName(const std::optional<std::string>& email, std::string_view userID);
// The name every view of the channel page gives a member (the header's tooltips, Settings, chat,
// the board, the dashboard, calls and reports): the member's e-mail as the page knows it, else
// the initials of the user id. The e-mails come from one place, the page's `emailByUserID`.
std::string memberName(const std::optional<std::string>& email, std::string_view userID);
// Who wrote a row any member's program may write (an analysis, a report): "Written by you" for the
// user, else "Written by " and the author's `memberName`; empty when the row names no one.
std::string writtenBy(const std::optional<std::string>& authorID, const std::optional<std::string>& myUserID,
    const std::optional<std::string>& authorEmail);

} // namespace ChannelMentions

} // namespace CorvelleUI
