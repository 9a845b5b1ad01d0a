#include "LibrarySync/PresenceHeartbeat.h"

#include <chrono>
#include <utility>

#include "LibrarySync/RestRequest.h"
#include "Support/Base64.h"
#include "Support/Json.h"
#include "Support/Log.h"

namespace LibrarySync {

std::optional<std::string> PresenceHeartbeat::userID(std::string_view accessToken)
{
    const auto first = accessToken.find('.');
    if (first == std::string_view::npos)
        return std::nullopt;
    const auto second = accessToken.find('.', first + 1);
    if (second == std::string_view::npos || accessToken.find('.', second + 1) != std::string_view::npos)
        return std::nullopt;
    const auto bytes = Support::Base64URL::decode(accessToken.substr(first + 1, second - first - 1));
    if (!bytes)
        return std::nullopt;
    const auto json = Support::Json::parse(*bytes);
    if (!json || !json->is_object())
        return std::nullopt;
    const auto sub = json->find("sub");
    if (sub == json->end() || !sub->is_string() || sub->get_ref<const std::string&>().empty())
        return std::nullopt;
    return sub->get<std::string>();
}

std::shared_ptr<PresenceHeartbeat> PresenceHeartbeat::create(Dependencies dependencies)
{
    return std::shared_ptr<PresenceHeartbeat>(new PresenceHeartbeat(std::move(dependencies)));
}

PresenceHeartbeat::PresenceHeartbeat(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
    , addressAllowed_(dependencies_.restBaseURL.isSecureOrLoopback())
{
}

PresenceHeartbeat::~PresenceHeartbeat() = default;

void PresenceHeartbeat::log(const std::string& line) const
{
    if (dependencies_.log)
        dependencies_.log(line);
    else
        Support::Log::info(line);
}

void PresenceHeartbeat::beat(std::stop_token stop)
{
    if (!addressAllowed_ || !dependencies_.tokenProvider)
        return;
    const auto token = dependencies_.tokenProvider();
    if (!token)
        return;
    const auto user = userID(*token);
    if (!user) {
        log("Corvelle presence path=beat status=-1");
        return;
    }
    const Support::Json::json row {
        { "id", dependencies_.deviceID ? dependencies_.deviceID() : std::string() },
        { "user_id", *user },
        { "name", dependencies_.hostName },
        { "platform", dependencies_.platform },
        { "app_version", dependencies_.appVersion },
        { "last_seen_at", dependencies_.now().iso8601() },
    };
    const auto url = dependencies_.restBaseURL.appendingPathComponent(table).withQueryItems(
        { { "on_conflict", std::string("id") } });
    const auto request = restRequest(url, "POST", dependencies_.apikey, *token,
        Support::Json::compact(Support::Json::json::array({ row })),
        std::string("resolution=merge-duplicates,return=minimal"));
    const int status = sendForStatus(dependencies_.transport, request, stop);
    if (status < 200 || status > 299)
        log("Corvelle presence path=beat status=" + std::to_string(status));
}

void PresenceHeartbeat::start(double intervalSeconds)
{
    loop_.start(*dependencies_.executor, dependencies_.sleeper, intervalSeconds, RepeatingLoop::Order::workFirst,
        [weak = weak_from_this()](std::stop_token stop) {
            const auto self = weak.lock();
            if (self)
                self->beat(stop);
            return self != nullptr;
        });
}

void PresenceHeartbeat::stop()
{
    loop_.stop();
}

void PresenceHeartbeat::waitForLoop()
{
    loop_.wait();
}

bool PresenceHeartbeat::isRunning() const
{
    return loop_.isRunning();
}

} // namespace LibrarySync
