#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "CorvelleApp/Updates/UpdateInstallLayout.h"
#include "CorvelleApp/Updates/UpdateSignature.h"
#include "Support/Date.h"
#include "Support/Http.h"
#include "Support/Url.h"

namespace Platform {
class DesktopHandlerLauncher;
}

namespace CorvelleApp {

// Numeric codes of the ways an install fails, the reasons its fallback logs.
namespace UpdateFailure {
inline constexpr int manifestUnavailable = 1; // the manifest could not be fetched (transport or HTTP status)
inline constexpr int signatureUnavailable = 2; // "version.json.sig" could not be fetched
inline constexpr int badSignature = 3; // the signature does not verify against the public key
inline constexpr int badManifest = 4; // a signed manifest that is not a manifest
inline constexpr int artifactAddressRefused = 5; // the artifact is not at an https address
inline constexpr int stagingFailed = 6; // no private staging folder in the install root
inline constexpr int downloadFailed = 7; // the artifact's transfer failed
inline constexpr int sizeMismatch = 8; // more or fewer bytes than the manifest's "size"
inline constexpr int hashMismatch = 9; // the SHA-256 differs from the manifest's "sha256"
inline constexpr int unpackFailed = 10; // tar failed, or no bin/corvelle came out
inline constexpr int installFailed = 11; // the version folder or the current link could not be set
inline constexpr int staleManifest = 12; // no "published" time, or one outside the accepted age
} // namespace UpdateFailure

// The signed manifest beside the version manifest: "version", "url", "size", "sha256" and
// "published" (when it was signed, ISO 8601). A manifest with a version and no artifact (no url,
// size or hash) is information only.
struct SignedManifest {
    // A manifest is installed only within 14 days after its "published" time (and no more than a
    // day before it, for a clock that runs behind): releases re-sign it at least that often, so an
    // old signed manifest served again cannot hold a user on an old version or bring one back.
    static constexpr double maximumAgeSeconds = 14 * 24 * 3600;
    static constexpr double clockSkewSeconds = 24 * 3600;

    std::string version;
    std::optional<std::string> url;
    std::optional<std::uint64_t> size;
    std::optional<std::string> sha256;
    std::optional<Support::Date> published;

    // Whether it was published within the accepted age at `now`; never without a "published" time.
    bool isFresh(Support::Date now) const;

    bool informationOnly() const { return !url || !size || !sha256; }
    static std::optional<SignedManifest> decode(std::string_view json);
};

// One install from the signed manifest into a per-user layout. Blocks on the network and the
// disk: run it off the UI thread. Nothing of the manifest is read before its signature has been
// verified; nothing is unpacked before the artifact's size and SHA-256 match; nothing is made
// executable outside the new version's folder; `current` moves last.
class UpdateInstaller {
public:
    struct Options {
        UpdateInstallLayout layout;
        Support::Url manifestURL;
        UpdateSignature::PublicKey publicKey {};
        Support::HttpTransport transport;
        Support::HttpStreamingTransport streamingTransport;
        // Runs tar, by argument vector.
        std::shared_ptr<Platform::DesktopHandlerLauncher> tar;
        // The time a manifest's age is measured at.
        std::function<Support::Date()> now = [] { return Support::Date::now(); };
    };

    struct Outcome {
        // The installed version and its binary, on success.
        std::optional<std::string> version;
        std::filesystem::path binary;
        // Otherwise the fallback's reason: "not-found", "info-only" or a code above.
        std::string reason;
    };

    explicit UpdateInstaller(Options options);

    // Whether the install root is ready for an install (it exists and is ours); clears what an
    // interrupted install left behind.
    bool prepare() const;
    Outcome run(std::stop_token stop) const;

    // "<manifest path>.sig" beside the manifest.
    static Support::Url signatureURL(const Support::Url& manifestURL);

    // Streams the artifact into `file` (created 0600), hashing as it goes, and stops as soon as
    // more than `size` bytes arrive. 0 on success, else a code above.
    static int download(const Support::HttpStreamingTransport& transport, const Support::Url& url, std::uint64_t size,
        const std::string& sha256, const std::filesystem::path& file, std::stop_token stop);

private:
    Options options_;
};

} // namespace CorvelleApp
