#pragma once

#include <string>

// The channel page's fixed texts, shown exactly as written.
namespace CorvelleUI::ChannelPageCopy {

inline constexpr const char* noAccount = "No voxlet account with that email yet.";
inline constexpr const char* nothingHereYet = "Nothing here yet.";
inline constexpr const char* justYou = "Just you so far.";
inline constexpr const char* couldNotLoad = "Couldn't load this channel.";
inline constexpr const char* pickAssignee = "Pick an assignee.";
inline constexpr const char* somethingWentWrong = "Something went wrong — please try again.";
inline constexpr const char* couldNotOpenComposer = "Couldn't open the email composer.";
inline constexpr const char* taskDeletedElsewhere = "Someone else deleted this task.";
inline constexpr const char* zibboMentionCaption = "Ask the channel";
inline constexpr const char* zibboName = "Zibbo";
inline constexpr const char* zibboThinking = "Zibbo is thinking…";
inline constexpr const char* zibboCouldNotAnswer = "Zibbo couldn't answer right now.";
inline constexpr const char* emptyChatTeam = "This is the team's room — and @zibbo answers with the channel's memory.";
inline constexpr const char* emptyChatAlone = "Just you so far — invite the team, or ask @zibbo anything.";
inline constexpr const char* welcomePrefix = "Welcome to #";
inline constexpr const char* gotIt = "Got it";

// Setting keys, each followed by the channel id.
inline constexpr const char* tasksViewKey = "channel.tasksview.";
inline constexpr const char* welcomedKey = "channel.welcomed.";
inline constexpr const char* seenKey = "channel.seen.";
// The user's own consent, on this computer, to share their calls of one meeting type of a channel
// without being asked: "1" given, "0" taken back.
inline std::string autoShareKey(const std::string& channelID, const std::string& meetingTypeID)
{
    return "channel.autoshare." + channelID + "." + meetingTypeID;
}

} // namespace CorvelleUI::ChannelPageCopy
