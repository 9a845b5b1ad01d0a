#include "CorvelleUI/Channels/Settings/ChannelSettingsCallSharing.h"

#include <algorithm>
#include <map>
#include <vector>

#include "CorvelleUI/Channels/ChannelPageCopy.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"

namespace CorvelleUI {

ChannelSettingsCallSharing::ChannelSettingsCallSharing(ChannelSettingsViewModel& settings)
    : settings_(settings)
{
}

void ChannelSettingsCallSharing::readSharesMyCalls()
{
    if (!settings_.readSetting || !settings_.runsInBackground()) {
        return;
    }
    std::vector<std::string> typeIDs;
    for (const auto& type : settings_.meetingTypesEditor()->meetingTypes()) {
        typeIDs.push_back(type.id);
    }
    // The first read of a key may touch the database.
    settings_.flow().run(
        settings_.shared_from_this(),
        [read = settings_.readSetting, channelID = settings_.channel().id, typeIDs](std::stop_token) {
            std::map<std::string, bool> consents;
            for (const auto& typeID : typeIDs) {
                consents[typeID] = read(ChannelPageCopy::autoShareKey(channelID, typeID)) == std::string("1");
            }
            return consents;
        },
        [this](std::map<std::string, bool> consents) {
            // A switch flipped while the store was read keeps its flip.
            for (const auto& [typeID, shares] : consents) {
                if (!flippedSharesMyCalls_.contains(typeID)) {
                    shares ? (void)sharesMyCalls_.insert(typeID) : (void)sharesMyCalls_.erase(typeID);
                }
            }
            settings_.meetingTypesEditor()->rebuildMeetingTypeRows();
        });
}

void ChannelSettingsCallSharing::setSharesMyCalls(const QString& typeID, bool shares)
{
    const auto id = typeID.toStdString();
    const auto& types = settings_.meetingTypesEditor()->meetingTypes();
    const bool listed
        = std::any_of(types.begin(), types.end(), [&](const ChannelsKit::MeetingType& row) { return row.id == id; });
    if (!listed || !settings_.writeSetting) {
        settings_.meetingTypesEditor()->rebuildMeetingTypeRows();
        return;
    }
    settings_.writeSetting(ChannelPageCopy::autoShareKey(settings_.channel().id, id), shares ? "1" : "0");
    flippedSharesMyCalls_.insert(id);
    shares ? (void)sharesMyCalls_.insert(id) : (void)sharesMyCalls_.erase(id);
    settings_.meetingTypesEditor()->rebuildMeetingTypeRows();
}

} // namespace CorvelleUI
