#include "CorvelleApp/Updates/UpdateChecker.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "Support/Json.h"
#include "Support/Log.h"
#include "Support/Sleeper.h"
#include "Support/Text.h"

namespace CorvelleApp {

std::optional<UpdateManifest> UpdateManifest::decode(std::string_view json)
{
    const auto document = Support::Json::parse<nlohmann::json>(json).value_or(nlohmann::json());
    if (!document.is_object()) {
        return std::nullopt;
    }
    const auto version = document.find("version");
    const auto url = document.find("url");
    if (version == document.end() || url == document.end() || !version->is_string() || !url->is_string()) {
        return std::nullopt;
    }
    UpdateManifest manifest { version->get<std::string>(), url->get<std::string>() };
    if (manifest.version.empty() || manifest.url.empty()) {
        return std::nullopt;
    }
    return manifest;
}

std::shared_ptr<UpdateChecker> UpdateChecker::create(Dependencies dependencies)
{
    return std::shared_ptr<UpdateChecker>(new UpdateChecker(std::move(dependencies)));
}

UpdateChecker::UpdateChecker(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
{
}

UpdateChecker::~UpdateChecker()
{
    // The loop holds the checker weakly and ends on its own; it may be the one letting go here.
    if (loop_) {
        loop_->requestStop();
    }
}

void UpdateChecker::start()
{
    const std::lock_guard lock(mutex_);
    if (loop_) {
        return;
    }
    ++loopGeneration_;
    loop_ = dependencies_.executor->spawn(
        [weak = weak_from_this(), sleeper = dependencies_.sleeper](std::stop_token stop) {
            if (stop.stop_requested()) {
                return;
            }
            if (const auto self = weak.lock()) {
                self->check(true, stop);
            } else {
                return;
            }
            for (;;) {
                if (!sleeper->sleep(loopInterval, stop) || stop.stop_requested()) {
                    return;
                }
                const auto self = weak.lock();
                if (!self) {
                    return;
                }
                self->check(false, stop);
            }
        });
}

void UpdateChecker::stop()
{
    std::optional<Support::TaskHandle> loop;
    std::uint64_t generation = 0;
    {
        const std::lock_guard lock(mutex_);
        loop = loop_;
        generation = loopGeneration_;
    }
    if (!loop) {
        return;
    }
    loop->requestStop();
    loop->wait();
    const std::lock_guard lock(mutex_);
    // A start during the wait keeps its new loop.
    if (loopGeneration_ == generation) {
        loop_.reset();
    }
}

bool UpdateChecker::isRunning() const
{
    const std::lock_guard lock(mutex_);
    return loop_.has_value();
}

std::optional<AvailableUpdate> UpdateChecker::check(bool force, std::stop_token stop)
{
    const std::lock_guard serial(checkMutex_);
    const Support::Date now = dependencies_.now();
    {
        const std::lock_guard lock(mutex_);
        if (!force && lastCheckedAt_
            && now.secondsSince(*lastCheckedAt_) < static_cast<double>(minimumSpacing.count())) {
            return std::nullopt;
        }
        lastCheckedAt_ = now;
    }

    const auto manifest = fetchManifest(stop);
    // A check ended by a stop (sign-out, quit) leaves everything as it was: no offer, no notice,
    // no remembered version, even when its answer arrived with the stop.
    if (!manifest || stop.stop_requested()) {
        return std::nullopt;
    }
    const auto withdraw = [this] {
        if (dependencies_.onAvailable) {
            dependencies_.onAvailable(std::nullopt);
        }
    };
    if (compareVersions(manifest->version, dependencies_.currentVersion) != 1) {
        withdraw();
        return std::nullopt;
    }
    // Only an https download address (or a loopback one) reaches the pill and the browser.
    const auto url = Support::Url::parse(manifest->url);
    if (!url || !isAcceptableDownloadURL(*url)) {
        withdraw();
        return std::nullopt;
    }
    AvailableUpdate update { manifest->version, *url };
    if (dependencies_.onAvailable) {
        dependencies_.onAvailable(update);
    }
    const auto nagged = dependencies_.readSetting ? dependencies_.readSetting(naggedVersionKey) : std::nullopt;
    if (nagged != manifest->version) {
        if (dependencies_.notify) {
            dependencies_.notify(update);
        }
        if (dependencies_.writeSetting) {
            dependencies_.writeSetting(naggedVersionKey, manifest->version);
        }
    }
    return update;
}

std::optional<UpdateManifest> UpdateChecker::fetchManifest(std::stop_token stop)
{
    const auto log = [this](int status) {
        if (dependencies_.log) {
            dependencies_.log("update path=check status=" + std::to_string(status));
        }
    };
    Support::HttpResponse response;
    try {
        response = dependencies_.transport(manifestRequest(dependencies_.manifestURL), stop);
    } catch (const std::exception&) {
        // A request ended by a stop is not a failed check.
        if (!stop.stop_requested()) {
            log(0);
        }
        return std::nullopt;
    }
    if (response.status < 200 || response.status > 299) {
        log(response.status);
        return std::nullopt;
    }
    auto manifest = UpdateManifest::decode(response.body);
    if (!manifest) {
        log(-1);
    }
    return manifest;
}

Support::HttpRequest UpdateChecker::manifestRequest(const Support::Url& url)
{
    Support::HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.timeout = requestTimeout;
    // A version and an address.
    request.maxResponseBodyBytes = 64 * 1024;
    request.headers.set("Accept", "application/json");
    // The reload policy: no cache between us and the site may answer for it.
    request.headers.set("Cache-Control", "no-cache");
    return request;
}

std::vector<std::int64_t> UpdateChecker::parseVersion(std::string_view text)
{
    std::vector<std::int64_t> parts;
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = std::min(text.find('.', begin), text.size());
        std::string_view piece = text.substr(begin, end - begin);
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) {
            piece.remove_prefix(1);
        }
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) {
            piece.remove_suffix(1);
        }
        std::size_t digits = 0;
        while (digits < piece.size() && piece[digits] >= '0' && piece[digits] <= '9') {
            ++digits;
        }
        std::int64_t value = 0;
        // A digit of another script ends the run like any non-digit: its piece reads as 0 then.
        bool otherScriptDigit = false;
        if (digits < piece.size() && static_cast<unsigned char>(piece[digits]) >= 0x80) {
            const auto next = Support::Text::firstCodePoint(piece.substr(digits));
            otherScriptDigit = next && Support::Text::isNumber(*next);
        }
        if (digits > 0 && !otherScriptDigit) {
            const auto [ptr, error] = std::from_chars(piece.data(), piece.data() + digits, value);
            if (error != std::errc()) {
                value = 0;
            }
        }
        parts.push_back(value);
        // A number with a suffix ("3-beta", "1 (dev)") is the last part read: what follows the
        // suffix ("1.2.3-beta.1") numbers the pre-release, not a version after 1.2.3.
        const bool suffixed = digits > 0 && digits < piece.size();
        if (end >= text.size() || suffixed) {
            break;
        }
        begin = end + 1;
    }
    if (parts.size() < 3) {
        parts.resize(3, 0);
    }
    return parts;
}

int UpdateChecker::compareVersions(std::string_view a, std::string_view b)
{
    const auto left = parseVersion(a);
    const auto right = parseVersion(b);
    // A part one version lacks counts as 0, so 1.2 and 1.2.0.0 are the same version.
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const std::int64_t l = i < left.size() ? left[i] : 0;
        const std::int64_t r = i < right.size() ? right[i] : 0;
        if (l != r) {
            return l < r ? -1 : 1;
        }
    }
    return 0;
}

Support::Url UpdateChecker::defaultManifestURL(const std::string& websiteHost)
{
    return *Support::Url::parse("https://" + websiteHost + "/download/version.json");
}

Support::Url UpdateChecker::manifestURL(const std::optional<std::string>& setting, const Support::Url& fallback)
{
    if (!setting || setting->empty()) {
        return fallback;
    }
    const auto url = Support::Url::parse(*setting);
    if (!url || !isAcceptableDownloadURL(*url)) {
        Support::Log::error("Corvelle update: update.manifestURL is not an https address — using the default");
        return fallback;
    }
    return *url;
}

bool UpdateChecker::isAcceptableDownloadURL(const Support::Url& url)
{
    return !url.host().empty()
        && (url.scheme() == "https" || (url.scheme() == "http" && Support::isLoopbackHost(url.host())));
}

} // namespace CorvelleApp
