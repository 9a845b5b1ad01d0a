#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "Support/Date.h"
#include "Support/Http.h"
#include "Support/Json.h"
#include "Support/Url.h"
#include "VoiceClient/APIKeyProviding.h"
#include "VoiceClient/ProxyBackend.h"

// The bearer credential of every realtime websocket: the user's own key, or a short-lived
// credential minted for the signed-in user by the backend.
namespace VoiceClient {

// A credential to open one realtime socket with. `value` is a secret: never logged, sent only
// to wss (or loopback) addresses.
struct RealtimeMint {
    std::string value;
    // None when no expiry is known.
    std::optional<Support::Date> expiresAt;

    bool operator==(const RealtimeMint&) const = default;
};

// What the credential is for.
enum class RealtimeMintPurpose {
    dictation,
    call,
};

// "dictation" or "call".
std::string toString(RealtimeMintPurpose purpose);
// The purpose whose raw text is `text` exactly; none for any other text.
std::optional<RealtimeMintPurpose> realtimeMintPurposeFromString(std::string_view text);

// What kind of session the credential opens: a full realtime session of a model (the text
// session) or a transcription-only session.
struct RealtimeMintScope {
    enum class Kind { realtime, transcription };

    Kind kind = Kind::transcription;
    // The model of a `realtime` scope; empty for `transcription`.
    std::string model;

    static RealtimeMintScope realtime(std::string model) { return { Kind::realtime, std::move(model) }; }
    static RealtimeMintScope transcription() { return { Kind::transcription, {} }; }

    bool operator==(const RealtimeMintScope&) const = default;
};

// Where realtime sockets get their bearer. Nothing here throws or caches: every failure is an
// absent result, and every call reads the key again or makes a new request. Implementations
// are immutable and may be called from any thread at once. The blocking members must be
// called off the UI thread; a stop request ends a request in flight with an absent result.
class RealtimeAuthProviding {
public:
    virtual ~RealtimeAuthProviding() = default;

    // The user's own key, when this source is one; none otherwise. Does not touch the network.
    virtual std::optional<std::string> directKey() = 0;
    // A bearer for a transcription socket of a call. May block.
    virtual std::optional<std::string> transcriptionToken(std::stop_token stop = {}) = 0;
    // A credential for a transcription session. May block.
    virtual std::optional<RealtimeMint> mint(RealtimeMintPurpose purpose, std::stop_token stop = {}) = 0;
    // A credential for a session of the given scope. May block.
    virtual std::optional<RealtimeMint> mint(
        RealtimeMintPurpose purpose, const RealtimeMintScope& scope, std::stop_token stop = {})
        = 0;
    // Whether this source mints credentials (rather than handing out a key).
    virtual bool canMint() const = 0;
    // Told just before a live transcriber reconnects a lost socket.
    virtual void willReconnect() = 0;
};

// The user's own key from the key store; it has no known expiry. A key added or removed at
// run time takes effect on the next call.
class DirectKeyRealtimeAuth final : public RealtimeAuthProviding {
public:
    explicit DirectKeyRealtimeAuth(std::shared_ptr<APIKeyProviding> keyProvider);

    const std::shared_ptr<APIKeyProviding>& keyProvider() const { return keyProvider_; }

    // The key provider's current key (none when there is none).
    std::optional<std::string> directKey() override;
    // The current key.
    std::optional<std::string> transcriptionToken(std::stop_token stop = {}) override;
    // The current key without expiry; none without a key. Purpose and scope play no part.
    std::optional<RealtimeMint> mint(RealtimeMintPurpose purpose, std::stop_token stop = {}) override;
    std::optional<RealtimeMint> mint(
        RealtimeMintPurpose purpose, const RealtimeMintScope& scope, std::stop_token stop = {}) override;
    // False.
    bool canMint() const override { return false; }
    void willReconnect() override { }

private:
    std::shared_ptr<APIKeyProviding> keyProvider_;
};

// Credentials minted for the signed-in user by the backend function "realtime-token", one
// HTTPS request per credential.
class ProxyRealtimeAuth final : public RealtimeAuthProviding {
public:
    // `edgeBaseURL` is the backend's functions address; `tokenProvider` gives the signed-in
    // user's access token; `session` sends the request.
    ProxyRealtimeAuth(Support::Url edgeBaseURL, AccessTokenProvider tokenProvider, Support::HttpTransport session);

    const Support::Url& edgeBaseURL() const { return edgeBaseURL_; }

    // Always none.
    std::optional<std::string> directKey() override { return std::nullopt; }
    // The value of a mint for a call's transcription session.
    std::optional<std::string> transcriptionToken(std::stop_token stop = {}) override;
    // `mint(purpose, transcription)`.
    std::optional<RealtimeMint> mint(RealtimeMintPurpose purpose, std::stop_token stop = {}) override;
    // POST `edgeBaseURL`/realtime-token with the access token as bearer (10-second time-out).
    // None without an access token (no request is made), for an `edgeBaseURL` that is neither
    // https nor loopback (the token is not asked for), on a transport failure, a status other
    // than 200, or a reply without a non-empty string "value".
    std::optional<RealtimeMint> mint(
        RealtimeMintPurpose purpose, const RealtimeMintScope& scope, std::stop_token stop = {}) override;
    // True.
    bool canMint() const override { return true; }
    void willReconnect() override { }

    // The compact JSON body of a mint request: {"session":{"type":…[,"model":…]}[,"purpose":
    // "dictation"]}. The model loses every double quote; a `call` purpose sends no purpose.
    static std::string requestBody(RealtimeMintPurpose purpose, const RealtimeMintScope& scope);

    // The expiry a reply's "expiresAt" names: a number (or a text holding one) above
    // 1 000 000 000 is seconds since 1970, or milliseconds above 10 000 000 000; any other text is
    // an ISO 8601 date-time with zone and without fractions. Anything else gives none.
    static std::optional<Support::Date> readExpiry(const Support::Json::json& expiresAt);

private:
    Support::Url edgeBaseURL_;
    AccessTokenProvider tokenProvider_;
    Support::HttpTransport session_;
};

} // namespace VoiceClient
