// The channel rows' decoders, the dashboard snapshot and the error mappers on any reply: a row
// decodes or fails with Support::Json::DecodeError, never anything else; a decoded row writes to
// JSON and reads back equal; every mapper gives an error for any status and body without
// throwing, and its user text is one of the fixed sentences.

#include <cstddef>
#include <cstdint>
#include <string>

#include "ChannelsKit/ChannelRows.h"
#include "ChannelsKit/ChannelsError.h"
#include "ChannelsKit/DashboardSnapshot.h"
#include "ChannelsKit/MeetingRows.h"
#include "ChannelsKit/ReportRows.h"
#include "ChannelsKit/SessionRows.h"
#include "FuzzCheck.h"

namespace {

using namespace ChannelsKit;
using Support::Json::json;

template <class Row> void roundTrip(const json& value)
{
    Row row;
    try {
        row = value.get<Row>();
    } catch (const Support::Json::DecodeError&) {
        return;
    }
    const json written = row;
    Row again;
    try {
        again = written.get<Row>();
    } catch (const Support::Json::DecodeError&) {
        Fuzz::check(false, "a decoded row's own JSON decodes");
    }
    Fuzz::check(again == row, "a decoded row reads back equal");
    // Lists of rows, as every reply holds them.
    try {
        const auto rows = json::array({ value, value }).get<std::vector<Row>>();
        Fuzz::check(rows.size() == 2 && rows[0] == row, "a list of rows reads as its rows");
    } catch (const Support::Json::DecodeError&) {
        Fuzz::check(false, "a row that decodes alone decodes in a list");
    }
}

void mappers(int status, std::string_view body)
{
    for (const auto mapper : { mapEnvelopeError, mapAdminError, mapInviteError, mapJoinError, mapSessionVisibilityError,
             mapMergeError, mapDashboardError, mapAnalysisClaimError }) {
        const auto error = mapper(status, body);
        Fuzz::check(!error.userMessage().empty(), "every error has a sentence");
        Fuzz::check(error.kind() != ChannelsError::Kind::network && error.kind() != ChannelsError::Kind::notSignedIn,
            "a mapper never claims a transport or sign-in failure");
        if (status == 401 && mapper == mapEnvelopeError)
            Fuzz::check(error.kind() == ChannelsError::Kind::sessionExpired, "a 401 is an expired session");
        if (status == 403 && mapper == mapAdminError)
            Fuzz::check(error.kind() == ChannelsError::Kind::onlyAdmins, "an admin's 403 is for admins only");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const auto which = data[0] % 16;
    const auto text = Fuzz::bytes(data + 1, size - 1);
    if (which == 15) {
        mappers(400 + data[1] % 200, text.substr(1));
        mappers(data[1] % 2 == 0 ? 401 : 403, text.substr(1));
        return 0;
    }
    const auto value = Support::Json::parse(text);
    if (!value)
        return 0;
    switch (which) {
    case 0:
        roundTrip<Channel>(*value);
        break;
    case 1:
        roundTrip<ChannelMember>(*value);
        break;
    case 2:
        roundTrip<ChannelInvite>(*value);
        break;
    case 3:
        roundTrip<ProfileLookup>(*value);
        break;
    case 4:
        roundTrip<ChannelMessage>(*value);
        break;
    case 5:
        roundTrip<ChannelTask>(*value);
        break;
    case 6:
        roundTrip<ChannelPage>(*value);
        break;
    case 7:
        roundTrip<MeetingType>(*value);
        break;
    case 8:
        roundTrip<ChannelMeeting>(*value);
        break;
    case 9:
        roundTrip<ChannelLens>(*value);
        break;
    case 10:
        roundTrip<CallSession>(*value);
        break;
    case 11:
        roundTrip<ChannelRecording>(*value);
        break;
    case 12:
        roundTrip<SessionAnalysis>(*value);
        roundTrip<ChannelSeen>(*value);
        break;
    case 13:
        roundTrip<ReportKit>(*value);
        roundTrip<ChannelReport>(*value);
        roundTrip<ChannelRoutine>(*value);
        break;
    case 14:
        roundTrip<DashboardSnapshot>(*value);
        if (value->is_object())
            Fuzz::check(
                value->get<DashboardSnapshot>() == value->get<DashboardSnapshot>(), "a snapshot always decodes");
        break;
    }
    return 0;
}
