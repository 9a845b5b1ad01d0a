#include <atomic>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "CorvelleApp/Updates/VantorUpdateEngine.h"
#include "Platform/DesktopHandlerLauncher.h"
#include "Support/CurlHttpTransport.h"
#include "Support/LocalHttpServer.h"
#include "Support/MainQueue.h"
#include "TestSupport/ScratchFolder.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace VantorUpdateEngineTests {

using namespace CorvelleApp;
using TestPeers::LocalHttpServer;

namespace {

std::string base64(std::string_view bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string sha256Hex(std::string_view bytes)
{
    UpdateSignature::Sha256 hash;
    hash.update(bytes);
    return hash.hex();
}

// A signing key made for the test; its private half never leaves the test.
class SigningKey {
public:
    SigningKey()
        : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free)
    {
    }
    std::string publicBase64() const
    {
        std::string raw(32, '\0');
        std::size_t length = raw.size();
        EVP_PKEY_get_raw_public_key(key_.get(), reinterpret_cast<unsigned char*>(raw.data()), &length);
        return base64(raw);
    }
    std::string sign(std::string_view message) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get());
        std::string signature(64, '\0');
        std::size_t length = signature.size();
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
            reinterpret_cast<const unsigned char*>(message.data()), message.size());
        return base64(signature);
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

class UpdateEngine : public ::testing::Test {
public:
    void SetUp() override
    {
        root_ = scratch_ / "Corvelle" / "app";
        installStandIn("1.0.0", "old");
        ASSERT_EQ(::symlink("versions/1.0.0", (root_ / "current").c_str()), 0);
        artifact_ = makeArtifact("1.1.0", "new");
        server_.on("GET", "/download/version.json", [this](const LocalHttpServer::Request&) {
            std::lock_guard lock(mutex_);
            return LocalHttpServer::Reply { .status = 200, .body = manifest_ };
        });
        server_.on("GET", "/download/version.json.sig", [this](const LocalHttpServer::Request&) {
            std::lock_guard lock(mutex_);
            return LocalHttpServer::Reply { .status = 200, .body = signature_ };
        });
        server_.on("GET", "/artifacts/corvelle.tar", [this](const LocalHttpServer::Request&) {
            std::lock_guard lock(mutex_);
            return LocalHttpServer::Reply { .status = 200, .body = served_ };
        });
        server_.start();
        publish("1.1.0", artifact_);
    }
    void TearDown() override
    {
        engine_.reset();
        transport_.reset();
        server_.stop();
    }

    void installStandIn(const std::string& version, const std::string& word)
    {
        const auto bin = root_ / "versions" / version / "bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "corvelle") << "#!/bin/sh\necho " << word << "\n";
        ::chmod((bin / "corvelle").c_str(), 0755);
        for (auto p = bin; p != scratch_.path(); p = p.parent_path()) {
            ::chmod(p.c_str(), 0755);
        }
    }

    // A tar archive of an install prefix holding bin/corvelle (not executable: the install sets it).
    std::string makeArtifact(const std::string& version, const std::string& word)
    {
        const auto prefix = scratch_ / ("prefix-" + version);
        std::filesystem::create_directories(prefix / "bin");
        std::filesystem::create_directories(prefix / "share");
        std::ofstream(prefix / "bin" / "corvelle") << "#!/bin/sh\necho " << word << "\n";
        ::chmod((prefix / "bin" / "corvelle").c_str(), 0600);
        std::ofstream(prefix / "share" / "readme") << version;
        const auto tar = scratch_ / ("artifact-" + version + ".tar");
        const std::string command = "tar -cf '" + tar.string() + "' -C '" + prefix.string() + "' bin share";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return readFile(tar);
    }

    void publish(const std::string& version, const std::string& body, std::optional<std::string> url = std::nullopt,
        std::optional<std::uint64_t> size = std::nullopt, std::optional<std::string> hash = std::nullopt)
    {
        std::lock_guard lock(mutex_);
        served_ = body;
        manifest_ = R"({"version":")" + version + R"(","url":")"
            + url.value_or(server_.url("/artifacts/corvelle.tar").string()) + R"(","size":)"
            + std::to_string(size.value_or(body.size())) + R"(,"sha256":")" + hash.value_or(sha256Hex(body))
            + R"(","published":")" + published_.iso8601() + "\"}";
        signature_ = key_.sign(manifest_);
    }

    std::shared_ptr<VantorUpdateEngine> engine()
    {
        const auto layout = UpdateInstallLayout::detect(root_ / "current" / "bin" / "corvelle", root_);
        EXPECT_TRUE(layout);
        transport_ = Support::CurlHttpTransport::create();
        UpdateInstaller::Options installer { *layout, server_.url("/download/version.json"),
            *UpdateSignature::decodePublicKey(key_.publicBase64()), transport_->transport(),
            transport_->streamingTransport(),
            std::make_shared<Platform::DesktopHandlerLauncher>(std::chrono::seconds(30)) };
        engine_ = VantorUpdateEngine::create({ installer,
            [this](const std::string& text, const std::string& symbol) { notices_.push_back(text + " | " + symbol); },
            [this](const Support::Url& url) { opened_.push_back(url.string()); },
            [this](const std::string& line) { logs_.push_back(line); },
            [this](const std::filesystem::path& binary) { relaunched_.push_back(binary); }, executor_, mainQueue_ });
        return engine_;
    }

    void installAndSettle()
    {
        engine()->install(page_);
        engine_->waitForSession();
        mainQueue_->drain();
    }

    std::string currentTarget() const { return std::filesystem::read_symlink(root_ / "current").string(); }
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root_)) {
            const auto name = entry.path().filename().string();
            if (name.rfind("staging-", 0) == 0) {
                names.push_back(name);
            }
        }
        for (const auto& entry : std::filesystem::directory_iterator(root_ / "versions")) {
            if (entry.path().extension() == ".partial") {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    TestSupport::ScratchFolder scratch_ { "updater" };
    std::filesystem::path root_;
    SigningKey key_;
    LocalHttpServer server_;
    std::mutex mutex_;
    std::string manifest_;
    std::string signature_;
    std::string served_;
    std::string artifact_;
    // When the manifest says it was signed: now, unless a case says otherwise.
    Support::Date published_ = Support::Date::now();
    Support::Url page_ = *Support::Url::parse("https://corvelle.app/download");
    std::shared_ptr<Support::CurlHttpTransport> transport_;
    std::shared_ptr<Support::ThreadPoolExecutor> executor_ = std::make_shared<Support::ThreadPoolExecutor>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue_ = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<VantorUpdateEngine> engine_;
    std::vector<std::string> notices_;
    std::vector<std::string> opened_;
    std::vector<std::string> logs_;
    std::vector<std::filesystem::path> relaunched_;
};

const std::string updating = "Updating… Zib will be right back. | arrow.down.circle";
const std::string fallingBack = "Couldn't update automatically — opening the download page. | arrow.down.circle";

} // namespace

TEST_F(UpdateEngine, InstallsAGoodUpdateSwapsCurrentAndRelaunchesTheNewBinary)
{
    installAndSettle();
    EXPECT_EQ(currentTarget(), "versions/1.1.0");
    const auto binary = root_ / "versions" / "1.1.0" / "bin" / "corvelle";
    EXPECT_EQ(relaunched_, std::vector<std::filesystem::path> { binary });
    struct stat info { };
    ASSERT_EQ(::stat(binary.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_TRUE(std::filesystem::exists(root_ / "versions" / "1.0.0" / "bin" / "corvelle"));
    EXPECT_TRUE(leftovers().empty());
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(notices_, std::vector<std::string> { updating });
    EXPECT_EQ(logs_,
        (std::vector<std::string> { "vantor path=start status=ok", "vantor path=install status=begin",
            "vantor path=install status=installing" }));
    EXPECT_EQ(engine_->fallbackPage(), std::nullopt);
    const auto state = UpdateInstallLayout::detect(binary, root_)->readState();
    EXPECT_EQ(state.pending, "1.1.0");
    EXPECT_EQ(state.previous, "1.0.0");
}

TEST_F(UpdateEngine, KeepsThePreviousVersionAndRemovesOlderOnes)
{
    installStandIn("0.9.0", "older");
    installAndSettle();
    EXPECT_FALSE(std::filesystem::exists(root_ / "versions" / "0.9.0"));
    EXPECT_TRUE(std::filesystem::exists(root_ / "versions" / "1.0.0"));
}

TEST_F(UpdateEngine, EachBadInputLeavesCurrentAloneAndFallsBackOnceWithItsReason)
{
    const std::string good = artifact_;
    const struct {
        std::string name;
        std::function<void(UpdateEngine&)> arrange;
        std::string reason;
    } cases[] = {
        { "bad signature", [](UpdateEngine& t) { t.signature_ = t.key_.sign("something else"); }, "3" },
        { "changed after signing", [](UpdateEngine& t) { t.manifest_.replace(t.manifest_.find("1.1.0"), 5, "1.2.0"); },
            "3" },
        { "signature of another key", [](UpdateEngine& t) { t.signature_ = SigningKey().sign(t.manifest_); }, "3" },
        { "wrong hash",
            [good](UpdateEngine& t) { t.publish("1.1.0", good, std::nullopt, std::nullopt, std::string(64, 'a')); },
            "9" },
        { "longer than size",
            [good](
                UpdateEngine& t) { t.publish("1.1.0", good + std::string(1 << 20, 'x'), std::nullopt, good.size()); },
            "8" },
        { "shorter than size", [good](UpdateEngine& t) { t.publish("1.1.0", good, std::nullopt, good.size() + 10); },
            "8" },
        { "older version", [good](UpdateEngine& t) { t.publish("0.9.0", good); }, "not-found" },
        { "same version", [good](UpdateEngine& t) { t.publish("1.0.0", good); }, "not-found" },
        { "http artifact",
            [good](UpdateEngine& t) { t.publish("1.1.0", good, std::string("http://corvelle.app/a.tar")); }, "5" },
        { "not an archive", [](UpdateEngine& t) { t.publish("1.1.0", std::string(4096, 'z')); }, "10" },
        { "archive without the program",
            [](UpdateEngine& t) {
                std::filesystem::create_directories(t.scratch_ / "empty" / "share");
                std::system(("tar -cf '" + (t.scratch_ / "e.tar").string() + "' -C '" + (t.scratch_ / "empty").string()
                    + "' share")
                                .c_str());
                t.publish("1.1.0", readFile(t.scratch_ / "e.tar"));
            },
            "10" },
        { "information only",
            [](UpdateEngine& t) {
                t.manifest_ = R"({"version":"1.1.0","published":")" + Support::Date::now().iso8601() + "\"}";
                t.signature_ = t.key_.sign(t.manifest_);
            },
            "info-only" },
        { "signed without a published time",
            [good](UpdateEngine& t) {
                t.publish("1.1.0", good);
                t.manifest_.erase(t.manifest_.find(",\"published\""));
                t.manifest_ += "}";
                t.signature_ = t.key_.sign(t.manifest_);
            },
            "12" },
        { "published fifteen days ago",
            [good](UpdateEngine& t) {
                t.published_ = Support::Date::fromSecondsSince1970(Support::Date::now().secondsSince1970() - 15 * 86400);
                t.publish("1.1.0", good);
            },
            "12" },
        { "published two days ahead",
            [good](UpdateEngine& t) {
                t.published_ = Support::Date::fromSecondsSince1970(Support::Date::now().secondsSince1970() + 2 * 86400);
                t.publish("1.1.0", good);
            },
            "12" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        published_ = Support::Date::now();
        publish("1.1.0", good);
        c.arrange(*this);
        notices_.clear();
        opened_.clear();
        logs_.clear();
        installAndSettle();
        EXPECT_EQ(currentTarget(), "versions/1.0.0");
        EXPECT_FALSE(std::filesystem::exists(root_ / "versions" / "1.1.0"));
        EXPECT_TRUE(leftovers().empty());
        EXPECT_TRUE(relaunched_.empty());
        EXPECT_EQ(opened_, std::vector<std::string> { page_.string() });
        EXPECT_EQ(notices_, (std::vector<std::string> { updating, fallingBack }));
        EXPECT_EQ(logs_.back(), "vantor path=fallback status=" + c.reason);
        // The fallback fires once: a second failure of the same install does nothing.
        engine_->fallback("again");
        EXPECT_EQ(opened_.size(), 1u);
    }
}

TEST_F(UpdateEngine, RefusesAnHttpArtifactBeforeAnyConnection)
{
    LocalHttpServer other;
    other.on("GET", "/a.tar", [](const LocalHttpServer::Request&) { return LocalHttpServer::Reply { .body = "x" }; });
    other.start();
    // "localhost" is a loopback host only by name lookup; an address of another machine would be
    // refused the same way, and nothing is asked of it.
    publish("1.1.0", artifact_, "http://10.255.255.1/a.tar");
    installAndSettle();
    EXPECT_EQ(logs_.back(), "vantor path=fallback status=5");
    EXPECT_EQ(other.requestCount(), 0u);
}

TEST_F(UpdateEngine, RollsBackAPendingVersionWhoseStartNeverCompletesAndNeverInstallsItAgain)
{
    installAndSettle();
    const auto newBinary = root_ / "versions" / "1.1.0" / "bin" / "corvelle";
    const auto pending = UpdateInstallLayout::detect(newBinary, root_);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->recordStart(), std::nullopt);
    // The first start crashed before launch complete; the next start goes back.
    const auto back = pending->recordStart();
    EXPECT_EQ(back, root_ / "versions" / "1.0.0" / "bin" / "corvelle");
    EXPECT_EQ(currentTarget(), "versions/1.0.0");
    EXPECT_TRUE(pending->isRefused("1.1.0"));

    relaunched_.clear();
    logs_.clear();
    opened_.clear();
    installAndSettle();
    EXPECT_EQ(logs_.back(), "vantor path=fallback status=not-found");
    EXPECT_EQ(currentTarget(), "versions/1.0.0");
    EXPECT_TRUE(relaunched_.empty());
    EXPECT_EQ(opened_, std::vector<std::string> { page_.string() });
}

TEST_F(UpdateEngine, ALaunchThatCompletesClearsThePendingMark)
{
    installAndSettle();
    const auto pending = UpdateInstallLayout::detect(root_ / "current" / "bin" / "corvelle", root_);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->recordStart(), std::nullopt);
    pending->recordLaunchComplete();
    EXPECT_EQ(pending->recordStart(), std::nullopt);
    EXPECT_EQ(currentTarget(), "versions/1.1.0");
    EXPECT_EQ(pending->readState().pending, std::nullopt);
}

TEST_F(UpdateEngine, AnInstallAskedDuringASessionShowsTheNoticeAndStartsNoSecondOne)
{
    engine()->install(page_);
    const auto newer = *Support::Url::parse("https://corvelle.app/download?v=2");
    engine_->install(newer);
    EXPECT_EQ(engine_->fallbackPage(), newer);
    engine_->waitForSession();
    mainQueue_->drain();
    EXPECT_EQ(std::count(logs_.begin(), logs_.end(), "vantor path=install status=in-progress"), 1);
    EXPECT_EQ(std::count(logs_.begin(), logs_.end(), "vantor path=install status=begin"), 1);
    EXPECT_EQ(notices_, (std::vector<std::string> { updating, updating }));
    EXPECT_EQ(server_.requests().size(), 3u);
}

TEST_F(UpdateEngine, FallsBackWithStartWhenTheInstallRootCannotBePrepared)
{
    auto subject = engine();
    ::chmod((root_ / "versions").c_str(), 0500);
    if (::access((root_ / "versions").c_str(), W_OK) == 0) {
        // Root ignores modes: take the folder away instead.
        ::chmod((root_ / "versions").c_str(), 0755);
        std::filesystem::rename(root_ / "versions", root_ / "moved");
    }
    subject->install(page_);
    EXPECT_FALSE(subject->started());
    EXPECT_EQ(logs_, (std::vector<std::string> { "vantor path=start status=6", "vantor path=fallback status=start" }));
    EXPECT_EQ(opened_, std::vector<std::string> { page_.string() });
}

TEST(SignedManifest, IsFreshOnlyWithinFourteenDaysAfterItsPublishedTime)
{
    const auto now = *Support::Date::parseIso8601("2026-12-28T12:00:00Z");
    const struct {
        const char* published;
        bool fresh;
    } cases[] = {
        { "2026-12-28T12:00:00Z", true },
        { "2026-12-14T12:00:00Z", true }, // fourteen days, to the second
        { "2026-12-14T11:59:59Z", false },
        { "2026-12-29T12:00:00Z", true }, // a clock a day behind
        { "2026-12-29T12:00:01Z", false },
        { "2019-01-01T00:00:00Z", false },
        { "yesterday", false },
    };
    for (const auto& c : cases) {
        const auto manifest = SignedManifest::decode(
            std::string(R"({"version":"1.1.0","published":")") + c.published + "\"}");
        ASSERT_TRUE(manifest) << c.published;
        EXPECT_EQ(manifest->isFresh(now), c.fresh) << c.published;
    }
    EXPECT_FALSE(SignedManifest::decode(R"({"version":"1.1.0"})")->isFresh(now));
    EXPECT_FALSE(SignedManifest::decode(R"({"version":"1.1.0","published":12})")->isFresh(now));
}

TEST(UpdateInstallLayout, FindsNoEngineForAnInstallThatIsNotTheUsers)
{
    TestSupport::ScratchFolder scratch("layout");
    const auto root = scratch / "app";
    std::filesystem::create_directories(root / "versions" / "1.0.0" / "bin");
    std::ofstream(root / "versions" / "1.0.0" / "bin" / "corvelle") << "#!/bin/sh\n";
    ::symlink("versions/1.0.0", (root / "current").c_str());
    for (const auto& p :
        { root, root / "versions", root / "versions" / "1.0.0", root / "versions" / "1.0.0" / "bin" }) {
        ::chmod(p.c_str(), 0755);
    }
    ::chmod((root / "versions" / "1.0.0" / "bin" / "corvelle").c_str(), 0755);
    EXPECT_TRUE(UpdateInstallLayout::detect(root / "current" / "bin" / "corvelle", root));

    // A build tree, a distribution prefix: not under the root at all.
    EXPECT_FALSE(UpdateInstallLayout::detect("/bin/sh", root));
    // A prefix owned by someone else (a root-owned prefix, seen from a user).
    const uid_t other = ::geteuid() == 0 ? 65534 : 0;
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown((root / "versions").c_str(), other, other), 0);
        EXPECT_FALSE(UpdateInstallLayout::detect(root / "current" / "bin" / "corvelle", root));
        ::chown((root / "versions").c_str(), 0, 0);
    }
    // Writable by others.
    ::chmod((root / "versions").c_str(), 0777);
    EXPECT_FALSE(UpdateInstallLayout::detect(root / "current" / "bin" / "corvelle", root));
}

TEST(VantorUpdateEngineRule, EnablesOnlyAConfiguredPerUserInstall)
{
    const std::string key = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";
    const std::string https = "https://corvelle.app/download/version.json";
    const struct {
        std::optional<std::string> variable;
        std::optional<std::string> url;
        std::optional<std::string> key;
        bool perUser;
        bool enabled;
    } cases[] = {
        { std::nullopt, https, key, true, true },
        { std::string(" Yes "), https, key, true, false },
        { std::string("TRUE"), https, key, true, false },
        { std::string("1"), https, key, true, false },
        { std::string("0"), https, key, true, true },
        { std::string("no"), https, key, true, true },
        { std::string(""), https, key, true, true },
        { std::nullopt, std::string("http://corvelle.app/download/version.json"), key, true, false },
        { std::nullopt, std::string("HTTPS://corvelle.app/download/version.json"), key, true, true },
        { std::nullopt, std::string("https:///version.json"), key, true, false },
        { std::nullopt, std::string("http://127.0.0.1:8080/version.json"), key, true, true },
        { std::nullopt, std::nullopt, key, true, false },
        { std::nullopt, https, std::string("   "), true, false },
        { std::nullopt, https, std::nullopt, true, false },
        { std::nullopt, https, std::string("c2hvcnQ="), true, false },
        { std::nullopt, https, key, false, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VantorUpdateEngine::shouldEnable(c.variable, c.url, c.key, c.perUser), c.enabled)
            << c.variable.value_or("-") << " " << c.url.value_or("-") << " " << c.key.value_or("-") << c.perUser;
    }
}

TEST(UpdateActionRouter, InstallsOnlyThePublishedAddressWithAnEngine)
{
    const auto published = *Support::Url::parse("https://corvelle.app/download");
    const auto other = *Support::Url::parse("https://corvelle.app/blog");
    const struct {
        bool enabled;
        Support::Url url;
        std::string action;
    } cases[] = {
        { true, published, "install" },
        { true, other, "browser" },
        { false, published, "browser" },
        { false, other, "browser" },
    };
    for (const auto& c : cases) {
        std::vector<std::string> actions;
        UpdateActionRouter router(
            { [&] { return c.enabled; }, [&](const Support::Url& url) { return url == published; },
                [&](const Support::Url&) { actions.push_back("install"); },
                [&](const Support::Url&) { actions.push_back("browser"); } });
        router.open(c.url);
        EXPECT_EQ(actions, std::vector<std::string> { c.action });
    }
}

TEST(UpdateInstallerDownload, StopsReadingAtTheStatedSizeWithoutWaitingForTheRest)
{
    const std::string piece(64 * 1024, 'a');
    std::atomic<bool> sentEverything = false;
    LocalHttpServer server;
    server.on("GET", "/a.tar", [&](const LocalHttpServer::Request&) {
        LocalHttpServer::Reply reply;
        reply.chunks = { piece, piece, piece, piece };
        // The third piece waits for the test: a download that read on past the size would wait
        // here until the limit passes and then receive the rest.
        reply.beforeChunk = [&](std::size_t index) {
            if (index == 2) {
                server.waitUntilReleased(std::chrono::seconds(20));
            }
            if (index == 3) {
                sentEverything = true;
            }
        };
        return reply;
    });
    server.start();
    TestSupport::ScratchFolder scratch("download");
    const auto file = scratch / "artifact";
    const auto transport = Support::CurlHttpTransport::create();
    UpdateSignature::Sha256 hash;
    hash.update(piece);
    EXPECT_EQ(UpdateInstaller::download(
                  transport->streamingTransport(), server.url("/a.tar"), piece.size(), hash.hex(), file, {}),
        UpdateFailure::sizeMismatch);
    EXPECT_FALSE(sentEverything);
    EXPECT_LE(std::filesystem::file_size(file), piece.size());
    server.release();
}

} // namespace VantorUpdateEngineTests
