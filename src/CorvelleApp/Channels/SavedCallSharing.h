#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "ChannelsKit/ChannelsService.h"
#include "CorvelleUI/Calls/CallShareOffer.h"

namespace AppCore {
struct Recording;
}
namespace Store {
class RecordingStore;
}

namespace CorvelleApp {

// Sharing a saved call to a channel from the calls page, long after it ended: the session it
// fits, a new session made for it, or an existing one joined, each with the call's recording as
// the user's side. A saved call carries no timed segments, so its timing is approximate. Every
// function blocks (run it off the UI thread) and touches no UI state.
namespace SavedCallSharing {

// The channel's session the saved call fits, the one nearest the call's middle: none when the
// call, the identity or the sessions cannot be read, or none qualifies.
std::optional<CorvelleUI::CallShareOffer::CompatibleSession> findCompatibleSession(
    ChannelsKit::ChannelsService& service, Store::RecordingStore& store, const std::string& callID,
    const std::string& channelID, std::stop_token stop);

// Makes a new session in the channel for the saved call (typed when the channel lists
// `meetingTypeID`) and contributes the call to it. False when the call is not in the store or
// either request failed.
bool shareToChannel(ChannelsKit::ChannelsService& service, Store::RecordingStore& store, const std::string& callID,
    const std::string& channelID, const std::optional<std::string>& meetingTypeID, std::stop_token stop);

// Joins the session and contributes the saved call to it, under `meetingTypeID` when given,
// else the session's own type. False when the call is not in the store, the session cannot be
// read back or the contribution failed.
bool addToSession(ChannelsKit::ChannelsService& service, Store::RecordingStore& store, const std::string& callID,
    const std::string& sessionID, const std::optional<std::string>& meetingTypeID, std::stop_token stop);

// The user's side as a saved call gives it, for `session` under `title`.
ChannelsKit::Contribution contribution(const AppCore::Recording& call, const ChannelsKit::CallSession& session,
    const std::string& title, const std::optional<std::string>& meetingTypeID);

// The saved call's own title when it has a non-empty one.
std::optional<std::string> ownTitle(const AppCore::Recording& call);

} // namespace SavedCallSharing

} // namespace CorvelleApp
