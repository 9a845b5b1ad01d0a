#include "CorvelleApp/Updates/UpdateInstaller.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "CorvelleApp/Updates/UpdateChecker.h"
#include "Platform/DesktopHandlerLauncher.h"
#include "Support/Json.h"

namespace CorvelleApp {

namespace {

constexpr std::size_t maxManifestBytes = 64 * 1024;

bool isLowerHexDigest(const std::string& text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

std::optional<std::string> fetch(const Support::HttpTransport& transport, const Support::Url& url, std::stop_token stop)
{
    Support::HttpRequest request;
    request.url = url;
    request.timeout = std::chrono::seconds(15);
    request.maxResponseBodyBytes = maxManifestBytes;
    request.headers.set("Cache-Control", "no-cache");
    try {
        auto response = transport(request, stop);
        if (response.status < 200 || response.status > 299 || response.body.size() > maxManifestBytes) {
            return std::nullopt;
        }
        return std::move(response.body);
    } catch (const std::exception&) {
        // No manifest: the check ends as with no update, and the next one asks again.
        return std::nullopt;
    }
}

// Removes the staging folder whatever the outcome.
class StagingFolder {
public:
    explicit StagingFolder(const std::filesystem::path& root)
    {
        std::string pattern = (root / "staging-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~StagingFolder()
    {
        if (!path_.empty()) {
            std::error_code error;
            std::filesystem::remove_all(path_, error);
        }
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Execute bits for the programs in bin/, and nothing in the tree writable by others.
void setModes(const std::filesystem::path& folder)
{
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const auto status = it->symlink_status(error);
        if (error || std::filesystem::is_symlink(status)) {
            continue;
        }
        const bool inBin = it->path().parent_path() == folder / "bin";
        if (std::filesystem::is_directory(status)) {
            ::chmod(it->path().c_str(), 0755);
        } else if (std::filesystem::is_regular_file(status)) {
            ::chmod(it->path().c_str(), inBin ? 0755 : 0644);
        }
    }
    ::chmod(folder.c_str(), 0755);
}

std::string code(int value)
{
    return std::to_string(value);
}

} // namespace

std::optional<SignedManifest> SignedManifest::decode(std::string_view json)
{
    const auto document = Support::Json::parse<nlohmann::json>(json).value_or(nlohmann::json());
    if (!document.is_object()) {
        return std::nullopt;
    }
    const auto version = document.find("version");
    if (version == document.end() || !version->is_string() || !UpdateInstallLayout::isVersionName(*version)) {
        return std::nullopt;
    }
    SignedManifest manifest;
    manifest.version = version->get<std::string>();
    if (const auto url = document.find("url"); url != document.end() && url->is_string()) {
        manifest.url = url->get<std::string>();
    }
    if (const auto size = document.find("size"); size != document.end() && size->is_number_unsigned()) {
        manifest.size = size->get<std::uint64_t>();
    }
    if (const auto sha = document.find("sha256"); sha != document.end() && sha->is_string()) {
        manifest.sha256 = sha->get<std::string>();
    }
    if (const auto published = document.find("published"); published != document.end() && published->is_string()) {
        manifest.published = Support::Date::parseIso8601(published->get_ref<const std::string&>());
    }
    return manifest;
}

bool SignedManifest::isFresh(Support::Date now) const
{
    if (!published) {
        return false;
    }
    const double age = now.secondsSince(*published);
    return age <= maximumAgeSeconds && age >= -clockSkewSeconds;
}

UpdateInstaller::UpdateInstaller(Options options)
    : options_(std::move(options))
{
}

Support::Url UpdateInstaller::signatureURL(const Support::Url& manifestURL)
{
    auto text = manifestURL.withPercentEncodedQuery(std::nullopt).string();
    if (const auto hash = text.find('#'); hash != std::string::npos) {
        text.resize(hash);
    }
    return Support::Url::parse(text + ".sig").value_or(manifestURL);
}

bool UpdateInstaller::prepare() const
{
    const auto& layout = options_.layout;
    if (::access(layout.root().c_str(), W_OK) != 0 || ::access(layout.versionsFolder().c_str(), W_OK) != 0) {
        return false;
    }
    std::error_code error;
    std::vector<std::filesystem::path> leftovers;
    for (const auto& entry : std::filesystem::directory_iterator(layout.root(), error)) {
        if (entry.path().filename().string().rfind("staging-", 0) == 0) {
            leftovers.push_back(entry.path());
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(layout.versionsFolder(), error)) {
        if (entry.path().extension() == ".partial") {
            leftovers.push_back(entry.path());
        }
    }
    for (const auto& path : leftovers) {
        std::filesystem::remove_all(path, error);
    }
    return true;
}

int UpdateInstaller::download(const Support::HttpStreamingTransport& transport, const Support::Url& url,
    std::uint64_t size, const std::string& sha256, const std::filesystem::path& file, std::stop_token stop)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return UpdateFailure::stagingFailed;
    }
    UpdateSignature::Sha256 hash;
    std::uint64_t received = 0;
    bool tooLong = false;
    bool writeFailed = false;
    int status = 0;

    Support::HttpRequest request;
    request.url = url;
    // The longest silence between two arrivals, not a bound on the whole transfer.
    request.timeout = std::chrono::seconds(30);
    request.redirects = Support::RedirectPolicy::doNotFollow;
    // The archive goes to the file as it arrives; more than the manifest's size is refused
    // before it is written.
    request.maxResponseBodyBytes = static_cast<std::size_t>(size);
    Support::HttpStreamCallbacks callbacks;
    callbacks.onHead = [&status](const Support::HttpResponseHead& head) {
        status = head.status;
        return head.status >= 200 && head.status <= 299 ? Support::StreamControl::proceed
                                                        : Support::StreamControl::stop;
    };
    callbacks.onChunk = [&](std::string_view chunk) {
        if (received + chunk.size() > size) {
            tooLong = true;
            return Support::StreamControl::stop;
        }
        received += chunk.size();
        hash.update(chunk);
        std::size_t written = 0;
        while (written < chunk.size()) {
            const ssize_t n = ::write(fd, chunk.data() + written, chunk.size() - written);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                writeFailed = true;
                return Support::StreamControl::stop;
            }
            written += static_cast<std::size_t>(n);
        }
        return Support::StreamControl::proceed;
    };
    bool transferFailed = false;
    try {
        transport(request, stop, callbacks);
    } catch (const Support::HttpError& error) {
        tooLong = tooLong || error.code() == Support::HttpErrorCode::dataLengthExceedsMaximum;
        transferFailed = true;
    } catch (const std::exception&) {
        // Reported as a failed download below; the staging folder is removed.
        transferFailed = true;
    }
    const bool closed = ::close(fd) == 0;
    if (tooLong) {
        return UpdateFailure::sizeMismatch;
    }
    if (transferFailed || writeFailed || !closed || status < 200 || status > 299) {
        return UpdateFailure::downloadFailed;
    }
    if (received != size) {
        return UpdateFailure::sizeMismatch;
    }
    if (hash.hex() != sha256) {
        return UpdateFailure::hashMismatch;
    }
    return 0;
}

UpdateInstaller::Outcome UpdateInstaller::run(std::stop_token stop) const
{
    const auto& layout = options_.layout;
    const auto fail = [](std::string reason) { return Outcome { std::nullopt, {}, std::move(reason) }; };

    const auto manifestBytes = fetch(options_.transport, options_.manifestURL, stop);
    if (!manifestBytes) {
        return fail(code(UpdateFailure::manifestUnavailable));
    }
    const auto signature = fetch(options_.transport, signatureURL(options_.manifestURL), stop);
    if (!signature) {
        return fail(code(UpdateFailure::signatureUnavailable));
    }
    if (!UpdateSignature::verify(options_.publicKey, *manifestBytes, *signature)) {
        return fail(code(UpdateFailure::badSignature));
    }
    const auto manifest = SignedManifest::decode(*manifestBytes);
    if (!manifest) {
        return fail(code(UpdateFailure::badManifest));
    }
    if (!manifest->isFresh(options_.now ? options_.now() : Support::Date::now())) {
        return fail(code(UpdateFailure::staleManifest));
    }
    if (UpdateChecker::compareVersions(manifest->version, layout.runningVersion()) != 1
        || layout.isRefused(manifest->version)) {
        return fail("not-found");
    }
    if (manifest->informationOnly()) {
        return fail("info-only");
    }
    if (!isLowerHexDigest(*manifest->sha256)) {
        return fail(code(UpdateFailure::badManifest));
    }
    const auto artifactURL = Support::Url::parse(*manifest->url);
    if (!artifactURL || !UpdateChecker::isAcceptableDownloadURL(*artifactURL)) {
        return fail(code(UpdateFailure::artifactAddressRefused));
    }

    const StagingFolder staging(layout.root());
    if (staging.path().empty()) {
        return fail(code(UpdateFailure::stagingFailed));
    }
    const auto artifact = staging.path() / "artifact";
    if (const int failure
        = download(options_.streamingTransport, *artifactURL, *manifest->size, *manifest->sha256, artifact, stop)) {
        return fail(code(failure));
    }

    const auto partial = layout.versionsFolder() / (manifest->version + ".partial");
    std::error_code error;
    std::filesystem::remove_all(partial, error);
    if (::mkdir(partial.c_str(), 0700) != 0) {
        return fail(code(UpdateFailure::installFailed));
    }
    const auto untar = options_.tar->run("tar",
        { "--extract", "--no-same-owner", "--no-same-permissions", "--file", artifact.string(), "--directory",
            partial.string() });
    const auto binary = partial / "bin" / "corvelle";
    if (untar.status != Platform::DesktopHandlerLauncher::Status::exited || untar.exitCode != 0
        || !std::filesystem::is_regular_file(std::filesystem::symlink_status(binary, error))) {
        std::filesystem::remove_all(partial, error);
        return fail(code(UpdateFailure::unpackFailed));
    }
    setModes(partial);

    const auto target = layout.versionFolder(manifest->version);
    std::filesystem::remove_all(target, error);
    if (::rename(partial.c_str(), target.c_str()) != 0) {
        std::filesystem::remove_all(partial, error);
        return fail(code(UpdateFailure::installFailed));
    }
    auto state = layout.readState();
    state.pending = manifest->version;
    state.previous = layout.runningVersion();
    state.pendingStarted = false;
    if (!layout.writeState(state) || !layout.switchCurrent(manifest->version)) {
        return fail(code(UpdateFailure::installFailed));
    }
    layout.removeVersionsExcept(manifest->version, layout.runningVersion());
    return Outcome { manifest->version, layout.binary(manifest->version), {} };
}

} // namespace CorvelleApp
