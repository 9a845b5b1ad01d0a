#pragma once

// The chat tab's fixed texts, shown exactly as written.
namespace CorvelleUI::ChannelChatCopy {

inline constexpr const char* title = "CHAT";
inline constexpr const char* refreshLabel = "Refresh chat";
inline constexpr const char* degradedNotice = "Live updates paused — reconnecting.";
inline constexpr const char* composerPlaceholder = "Message the channel…";
inline constexpr const char* send = "Send";
inline constexpr const char* sendErrorPrefix = "Send error: ";
inline constexpr const char* zibboErrorPrefix = "Zibbo error: ";
inline constexpr const char* suggestionsLabel = "Mention suggestions";
inline constexpr const char* zibboHandle = "@zibbo";
inline constexpr const char* zibboRowLabel = "Ask @zibbo, Ask the channel";
inline constexpr const char* mentionPrefix = "Mention @";
inline constexpr const char* mentionsYou = ", mentions you";
// A companion reply names the member whose question it answers (the row's own author).
inline constexpr const char* zibboForPrefix = "Zibbo, for ";
inline constexpr const char* forYou = "you";
inline constexpr const char* you = "You";

} // namespace CorvelleUI::ChannelChatCopy
