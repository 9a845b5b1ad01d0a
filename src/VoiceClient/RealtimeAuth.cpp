#include "VoiceClient/RealtimeAuth.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

namespace VoiceClient {

using Support::Json::json;

std::string toString(RealtimeMintPurpose purpose)
{
    switch (purpose) {
    case RealtimeMintPurpose::dictation:
        return "dictation";
    case RealtimeMintPurpose::call:
        return "call";
    }
    return "dictation";
}

std::optional<RealtimeMintPurpose> realtimeMintPurposeFromString(std::string_view text)
{
    if (text == "dictation")
        return RealtimeMintPurpose::dictation;
    if (text == "call")
        return RealtimeMintPurpose::call;
    return std::nullopt;
}

// --- Direct key ----------------------------------------------------------------------------

DirectKeyRealtimeAuth::DirectKeyRealtimeAuth(std::shared_ptr<APIKeyProviding> keyProvider)
    : keyProvider_(std::move(keyProvider))
{
}

std::optional<std::string> DirectKeyRealtimeAuth::directKey()
{
    return keyProvider_ ? keyProvider_->apiKey() : std::nullopt;
}

std::optional<std::string> DirectKeyRealtimeAuth::transcriptionToken(std::stop_token)
{
    return directKey();
}

std::optional<RealtimeMint> DirectKeyRealtimeAuth::mint(RealtimeMintPurpose purpose, std::stop_token stop)
{
    return mint(purpose, RealtimeMintScope::transcription(), stop);
}

std::optional<RealtimeMint> DirectKeyRealtimeAuth::mint(RealtimeMintPurpose, const RealtimeMintScope&, std::stop_token)
{
    auto key = directKey();
    if (!key)
        return std::nullopt;
    return RealtimeMint { std::move(*key), std::nullopt };
}

// --- Proxy mint ----------------------------------------------------------------------------

namespace {

constexpr double secondsThreshold = 1'000'000'000.0;
constexpr double millisecondsThreshold = 10'000'000'000.0;
// 9999-12-31T23:59:59Z: the last second a date here can stand for. Beyond it (or for a value
// that is not finite) the expiry is unknown rather than a wrapped-around date.
constexpr double latestSecondsSince1970 = 253'402'300'799.0;

std::optional<Support::Date> expiryFromNumber(double number)
{
    if (!std::isfinite(number) || number <= secondsThreshold)
        return std::nullopt;
    double seconds = number > millisecondsThreshold ? number / 1000.0 : number;
    if (seconds > latestSecondsSince1970)
        return std::nullopt;
    return Support::Date::fromSecondsSince1970(seconds);
}

// The whole text as a decimal number ("1700000000", "1.7e9"); none for anything else.
std::optional<double> decimalNumber(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    // from_chars also reads "inf" and "nan", which are no decimal numbers.
    bool decimal = std::all_of(text.begin(), text.end(),
        [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'; });
    if (!decimal)
        return std::nullopt;
    // from_chars takes no plus sign.
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

ProxyRealtimeAuth::ProxyRealtimeAuth(
    Support::Url edgeBaseURL, AccessTokenProvider tokenProvider, Support::HttpTransport session)
    : edgeBaseURL_(std::move(edgeBaseURL))
    , tokenProvider_(std::move(tokenProvider))
    , session_(std::move(session))
{
}

std::optional<std::string> ProxyRealtimeAuth::transcriptionToken(std::stop_token stop)
{
    auto minted = mint(RealtimeMintPurpose::call, RealtimeMintScope::transcription(), stop);
    if (!minted)
        return std::nullopt;
    return std::move(minted->value);
}

std::optional<RealtimeMint> ProxyRealtimeAuth::mint(RealtimeMintPurpose purpose, std::stop_token stop)
{
    return mint(purpose, RealtimeMintScope::transcription(), stop);
}

std::optional<RealtimeMint> ProxyRealtimeAuth::mint(
    RealtimeMintPurpose purpose, const RealtimeMintScope& scope, std::stop_token stop)
{
    // The access token goes only to https, or to this machine.
    if (!tokenProvider_ || !session_ || !edgeBaseURL_.isSecureOrLoopback())
        return std::nullopt;
    auto accessToken = tokenProvider_();
    if (!accessToken || accessToken->empty())
        return std::nullopt;

    Support::HttpRequest request;
    request.method = "POST";
    request.url = edgeBaseURL_.appendingPathComponent("realtime-token");
    request.headers.set("Authorization", "Bearer " + *accessToken);
    request.headers.set("Content-Type", "application/json");
    request.body = requestBody(purpose, scope);
    request.timeout = std::chrono::seconds(10);
    // A token and its expiry: a few hundred bytes.
    request.maxResponseBodyBytes = 64 * 1024;

    Support::HttpResponse response;
    try {
        response = session_(request, stop);
    } catch (const std::exception&) {
        // Transport failures, and a token the transport refuses to put in a header.
        return std::nullopt;
    }
    if (response.status != 200)
        return std::nullopt;

    auto body = Support::Json::parse(response.body);
    if (!body || !body->is_object())
        return std::nullopt;
    auto value = body->find("value");
    if (value == body->end() || !value->is_string() || value->get_ref<const std::string&>().empty())
        return std::nullopt;

    std::optional<Support::Date> expiresAt;
    if (auto expiry = body->find("expiresAt"); expiry != body->end())
        expiresAt = readExpiry(*expiry);
    return RealtimeMint { value->get<std::string>(), expiresAt };
}

std::string ProxyRealtimeAuth::requestBody(RealtimeMintPurpose purpose, const RealtimeMintScope& scope)
{
    json session;
    switch (scope.kind) {
    case RealtimeMintScope::Kind::transcription:
        session["type"] = "transcription";
        break;
    case RealtimeMintScope::Kind::realtime: {
        std::string model = scope.model;
        std::erase(model, '"');
        session["type"] = "realtime";
        session["model"] = model;
        break;
    }
    }
    json body;
    body["session"] = session;
    if (purpose == RealtimeMintPurpose::dictation)
        body["purpose"] = toString(purpose);
    return Support::Json::compact(body);
}

std::optional<Support::Date> ProxyRealtimeAuth::readExpiry(const json& expiresAt)
{
    if (expiresAt.is_number())
        return expiryFromNumber(expiresAt.get<double>());
    if (!expiresAt.is_string())
        return std::nullopt;
    const auto& text = expiresAt.get_ref<const std::string&>();
    if (auto number = decimalNumber(text))
        return expiryFromNumber(*number);
    // The default internet date-time form: a zone, and no fractional seconds.
    if (text.find_first_of(".,") != std::string::npos)
        return std::nullopt;
    return Support::Date::parseIso8601(text);
}

} // namespace VoiceClient
