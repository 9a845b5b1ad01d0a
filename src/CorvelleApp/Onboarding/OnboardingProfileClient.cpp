#include "CorvelleApp/Onboarding/OnboardingProfileClient.h"

#include <chrono>
#include <utility>

#include <nlohmann/json.hpp>

#include "Support/Json.h"
#include "Support/Text.h"

namespace CorvelleApp {

namespace {

    constexpr auto onboardingProfileTimeout = std::chrono::seconds(20);

    // A key of a profile row: absent and null both give none; any other type than `expected`
    // fails the whole body.
    struct OnboardingProfileDecodeError { };

    const nlohmann::json* onboardingProfileField(
        const nlohmann::json& object, const char* key, nlohmann::json::value_t expected)
    {
        const auto found = object.find(key);
        if (found == object.end() || found->is_null()) {
            return nullptr;
        }
        if (found->type() != expected
            && !(expected == nlohmann::json::value_t::object && found->is_object())) {
            throw OnboardingProfileDecodeError {};
        }
        return &*found;
    }

    bool isBlankUserID(const std::string& id)
    {
        return id.find_first_not_of(" \t") == std::string::npos;
    }

} // namespace

OnboardingProfileClient::OnboardingProfileClient(
    Support::Url baseURL, std::string apikey, TokenProvider token, Support::HttpTransport transport)
    : baseURL_(std::move(baseURL))
    , apikey_(std::move(apikey))
    , token_(std::move(token))
    , transport_(std::move(transport))
{
}

Support::HttpRequest OnboardingProfileClient::request(std::string method, Support::Url url, const std::string& token) const
{
    Support::HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.timeout = onboardingProfileTimeout;
    request.headers.set("apikey", apikey_);
    request.headers.set("Authorization", "Bearer " + token);
    request.headers.set("Accept", "application/json");
    // Nothing cached on the way may answer for the profile.
    request.headers.set("Cache-Control", "no-cache");
    return request;
}

std::optional<OnboardingProfileClient::ProfileState> OnboardingProfileClient::fetch(std::stop_token stop) const
{
    // The token goes only to an address that keeps it secret.
    if (baseURL_.empty() || !baseURL_.isSecureOrLoopback() || !token_ || !transport_) {
        return std::nullopt;
    }
    const auto token = token_();
    if (!token) {
        return std::nullopt;
    }
    const auto url = baseURL_.appendingPathComponent("profiles")
                         .withQueryItems({ { "select", "onboarding_done,qualification" } });
    try {
        const auto response = transport_(request("GET", url, *token), stop);
        if (response.status < 200 || response.status > 299) {
            return std::nullopt;
        }
        return decodeRow(response.body);
    } catch (...) {
        // Unreachable, the profile is unknown: the tour's local flag decides.
        return std::nullopt;
    }
}

bool OnboardingProfileClient::markDone(std::stop_token stop) const
{
    if (baseURL_.empty() || !baseURL_.isSecureOrLoopback() || !token_ || !transport_) {
        return false;
    }
    const auto token = token_();
    if (!token) {
        return false;
    }
    auto post = request("POST", baseURL_.appendingPathComponent("rpc/set_my_onboarding_done"), *token);
    post.headers.set("Content-Type", "application/json");
    post.body = "{}";
    try {
        const auto response = transport_(post, stop);
        return response.status >= 200 && response.status <= 299;
    } catch (...) {
        // Not marked: the pending mark stays, and the call goes again at the next check.
        return false;
    }
}

std::optional<OnboardingProfileClient::ProfileState> OnboardingProfileClient::decodeRow(std::string_view body)
{
    const auto json = Support::Json::parse<nlohmann::json>(body).value_or(nlohmann::json());
    if (!json.is_array()) {
        return std::nullopt;
    }
    try {
        // Every row must decode, as a decoder of the whole array would ask.
        std::optional<ProfileState> first;
        for (const auto& row : json) {
            if (!row.is_object()) {
                return std::nullopt;
            }
            ProfileState state;
            if (const auto* done = onboardingProfileField(row, "onboarding_done", nlohmann::json::value_t::boolean)) {
                state.done = done->get<bool>();
            }
            std::optional<std::string> useCase;
            if (const auto* qualification
                = onboardingProfileField(row, "qualification", nlohmann::json::value_t::object)) {
                if (const auto* text
                    = onboardingProfileField(*qualification, "use_case", nlohmann::json::value_t::string)) {
                    useCase = text->get<std::string>();
                }
            }
            state.useCase = profileUseCase(useCase);
            if (!first) {
                first = state;
            }
        }
        return first;
    } catch (const OnboardingProfileDecodeError&) {
        // A row of another shape reads as no profile, as an unreachable server does.
        return std::nullopt;
    }
}

OnboardingProfileClient::UseCase OnboardingProfileClient::profileUseCase(const std::optional<std::string>& useCase)
{
    if (!useCase) {
        return UseCase::dictation;
    }
    const auto lowered = Support::Text::lowercased(*useCase);
    if (lowered == "calls") {
        return UseCase::calls;
    }
    if (lowered == "both") {
        return UseCase::both;
    }
    return UseCase::dictation;
}

std::optional<std::string> OnboardingProfileClient::onboardingDoneKey(const std::optional<std::string>& userID)
{
    if (!userID || isBlankUserID(*userID)) {
        return std::nullopt;
    }
    return "onboarding.done." + *userID;
}

std::optional<std::string> OnboardingProfileClient::markPendingKey(const std::optional<std::string>& userID)
{
    if (!userID || isBlankUserID(*userID)) {
        return std::nullopt;
    }
    return "onboarding.markPending." + *userID;
}

bool OnboardingProfileClient::isSameUser(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    return a && b && !a->empty() && !b->empty() && *a == *b;
}

OnboardingProfileClient::ScopeChange OnboardingProfileClient::accountScopeChange(
    const std::optional<std::string>& storedOwner, const std::optional<std::string>& signedInUser)
{
    if (!signedInUser || signedInUser->empty()) {
        return ScopeChange::keep;
    }
    if (!storedOwner || storedOwner->empty()) {
        return ScopeChange::adopt;
    }
    return *storedOwner == *signedInUser ? ScopeChange::keep : ScopeChange::reset;
}

} // namespace CorvelleApp
