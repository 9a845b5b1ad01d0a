// The dashboard, analysis, routine and report operations of ChannelsClient.

#include "ChannelsKit/ChannelsClient.h"

#include <algorithm>
#include <iterator>

#include "ChannelsKit/ClientFrame.h"
#include "Support/Json.h"

namespace ChannelsKit {

using namespace ClientFrame;

namespace {

bool decodeBoolean(std::string_view body)
{
    const auto parsed = Support::Json::parse(body).value_or(json());
    if (!parsed.is_boolean())
        throw ChannelsError::server("decode: the reply is not a Boolean");
    return parsed.get<bool>();
}

std::string join(const TextList& values)
{
    std::string joined;
    for (const auto& value : values) {
        if (!joined.empty())
            joined += ',';
        joined += value;
    }
    return joined;
}

} // namespace

DashboardSnapshot ChannelsClient::dashboard(const std::string& channelID, std::stop_token stop)
{
    const auto user = identity(stop);
    return decode<DashboardSnapshot>(send(user,
        { .method = "POST",
            .path = "rpc/channel_dashboard",
            .body = encode(json { { "cid", channelID } }),
            .mapper = mapDashboardError },
        stop));
}

std::vector<SessionAnalysis> ChannelsClient::fetchAnalyses(const TextList& sessionIDs, std::stop_token stop)
{
    if (sessionIDs.empty())
        return {};
    const auto user = identity(stop);
    // One filter of a thousand ids is a URL far past what servers and proxies take: ask for a
    // hundred at a time and keep the rows in the order asked.
    constexpr std::size_t idsPerRequest = 100;
    std::vector<SessionAnalysis> rows;
    for (std::size_t start = 0; start < sessionIDs.size(); start += idsPerRequest) {
        const TextList chunk(sessionIDs.begin() + static_cast<std::ptrdiff_t>(start),
            sessionIDs.begin() + static_cast<std::ptrdiff_t>(std::min(sessionIDs.size(), start + idsPerRequest)));
        auto part = decode<std::vector<SessionAnalysis>>(send(user,
            { .method = "GET",
                .path = "channel_session_analyses",
                .query = { { "session_id", "in.(" + join(chunk) + ")" }, { "select", "*" } } },
            stop));
        rows.insert(rows.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    return rows;
}

bool ChannelsClient::claimAnalysisEnrich(const std::string& sessionID, const std::string& newHash,
    const OptionalText& summary, const OptionalText& note, const OptionalText& performance,
    const OptionalText& visibility, const OptionalText& subjectID, const std::optional<TextList>& customViewers,
    std::stop_token stop)
{
    const auto user = identity(stop);
    json body = json::object();
    body["sid"] = sessionID;
    body["new_hash"] = newHash;
    put(body, "new_summary", summary);
    put(body, "new_note", note);
    put(body, "new_performance", performance);
    put(body, "vis", visibility);
    put(body, "subj", subjectID);
    put(body, "custom_viewers", customViewers);
    return decodeBoolean(send(user,
        { .method = "POST",
            .path = "rpc/claim_analysis_enrich",
            .body = encode(body),
            .mapper = mapAnalysisClaimError },
        stop));
}

void ChannelsClient::updateAnalysisVisibility(
    const std::string& sessionID, const std::string& visibility, const TextList& viewers, std::stop_token stop)
{
    const auto user = identity(stop);
    json body = json::object();
    body["visibility"] = visibility;
    body["viewers"] = viewers;
    const auto reply = send(user,
        { .method = "PATCH",
            .path = "channel_session_analyses",
            .query = { { "session_id", eq(sessionID) } },
            .body = encode(body),
            .prefer = representation,
            .mapper = mapAdminError },
        stop);
    // Counted, not decoded: no written row means the policy refused the write.
    if (countRows(reply) == 0)
        throw ChannelsError(ChannelsError::Kind::onlyAdmins);
}

std::vector<ChannelRoutine> ChannelsClient::listRoutines(const std::string& channelID, std::stop_token stop)
{
    const auto user = identity(stop);
    return decode<std::vector<ChannelRoutine>>(send(user,
        { .method = "GET",
            .path = "channel_routines",
            .query = { { "channel_id", eq(channelID) }, { "select", "*" }, { "order", "kind.asc" } } },
        stop));
}

void ChannelsClient::upsertRoutine(
    const std::string& channelID, const std::string& kind, bool enabled, std::stop_token stop)
{
    const auto user = identity(stop);
    json body = json::object();
    body["channel_id"] = channelID;
    body["kind"] = kind;
    body["enabled"] = enabled;
    const auto reply = send(user,
        { .method = "POST",
            .path = "channel_routines",
            .query = { { "on_conflict", "channel_id,kind" } },
            .body = encode(body),
            .prefer = mergeRepresentation,
            .mapper = mapAdminError },
        stop);
    if (countRows(reply) == 0)
        throw ChannelsError(ChannelsError::Kind::onlyAdmins);
}

bool ChannelsClient::claimRoutine(
    const std::string& channelID, const std::string& kind, const std::string& periodKey, std::stop_token stop)
{
    const auto user = identity(stop);
    const json body { { "cid", channelID }, { "rkind", kind }, { "period_key", periodKey } };
    return decodeBoolean(
        send(user, { .method = "POST", .path = "rpc/claim_channel_routine", .body = encode(body) }, stop));
}

void ChannelsClient::confirmRoutine(
    const std::string& channelID, const std::string& kind, const std::string& periodKey, std::stop_token stop)
{
    const auto user = identity(stop);
    const json body { { "cid", channelID }, { "rkind", kind }, { "period_key", periodKey } };
    send(user, { .method = "POST", .path = "rpc/confirm_channel_routine", .body = encode(body) }, stop);
}

std::vector<ReportKit> ChannelsClient::listReportKits(const std::string& channelID, std::stop_token stop)
{
    const auto user = identity(stop);
    return decode<std::vector<ReportKit>>(send(user,
        { .method = "GET",
            .path = "channel_report_kits",
            .query = { { "channel_id", eq(channelID) }, { "select", "*" }, { "order", "created_at.asc" } } },
        stop));
}

ReportKit ChannelsClient::createReportKit(const std::string& channelID, const std::string& name,
    const TextList& meetingTypeIDs, const OptionalText& analysisInstructions, const std::string& visibility,
    const TextList& viewers, const OptionalText& subjectID, const std::string& schedule, bool enabled,
    std::stop_token stop)
{
    const auto user = identity(stop);
    json body = json::object();
    body["channel_id"] = channelID;
    body["name"] = name;
    body["meeting_type_ids"] = meetingTypeIDs;
    put(body, "analysis_instructions", analysisInstructions);
    body["visibility"] = visibility;
    body["viewers"] = viewers;
    put(body, "subject_id", subjectID);
    body["schedule"] = schedule;
    body["enabled"] = enabled;
    return firstRow<ReportKit>(send(user,
        { .method = "POST",
            .path = "channel_report_kits",
            .body = encode(body),
            .prefer = representation,
            .mapper = mapAdminError },
        stop));
}

ReportKit ChannelsClient::updateReportKit(const std::string& kitID, const ReportKitPatch& patch, std::stop_token stop)
{
    const auto user = identity(stop);
    return firstRow<ReportKit>(send(user,
        { .method = "PATCH",
            .path = "channel_report_kits",
            .query = { { "id", eq(kitID) } },
            .body = encode(patch),
            .prefer = representation,
            .mapper = mapAdminError },
        stop));
}

void ChannelsClient::deleteReportKit(const std::string& kitID, std::stop_token stop)
{
    const auto user = identity(stop);
    send(user,
        { .method = "DELETE",
            .path = "channel_report_kits",
            .query = { { "id", eq(kitID) } },
            .mapper = mapAdminError },
        stop);
}

std::vector<ChannelReport> ChannelsClient::fetchReports(const std::string& channelID, std::stop_token stop)
{
    const auto user = identity(stop);
    return decode<std::vector<ChannelReport>>(send(user,
        { .method = "GET",
            .path = "channel_reports",
            .query = { { "channel_id", eq(channelID) }, { "select", "*" }, { "order", "generated_at.desc" } } },
        stop));
}

std::string ChannelsClient::generateReport(const std::string& kitID, const std::string& periodKey,
    const std::string& periodLabel, const std::string& title, const std::string& body, std::stop_token stop)
{
    const auto user = identity(stop);
    json request = json::object();
    request["p_kit_id"] = kitID;
    request["p_period_key"] = periodKey;
    request["p_period_label"] = periodLabel;
    request["p_title"] = title;
    request["p_body"] = body;
    const auto reply
        = send(user, { .method = "POST", .path = "rpc/generate_channel_report", .body = encode(request) }, stop);
    const auto parsed = Support::Json::parse(reply).value_or(json());
    if (!parsed.is_string())
        throw ChannelsError::server("decode: the reply is not a string");
    return parsed.get<std::string>();
}

bool ChannelsClient::claimReportKit(const std::string& kitID, const std::string& periodKey, std::stop_token stop)
{
    const auto user = identity(stop);
    const json body { { "p_kit_id", kitID }, { "period_key", periodKey } };
    return decodeBoolean(send(user, { .method = "POST", .path = "rpc/claim_report_kit", .body = encode(body) }, stop));
}

void ChannelsClient::confirmReportKit(const std::string& kitID, const std::string& periodKey, std::stop_token stop)
{
    const auto user = identity(stop);
    const json body { { "p_kit_id", kitID }, { "period_key", periodKey } };
    send(user, { .method = "POST", .path = "rpc/confirm_report_kit", .body = encode(body) }, stop);
}

} // namespace ChannelsKit
