#include "CorvelleApp/Channels/ChannelWalk.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AccountKit/FakeChannelRealtime.h"
#include "AccountKit/KeychainSessionStore.h"
#include "AccountKit/SessionSecretStore.h"
#include "AccountKit/SupabaseAuthClient.h"
#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/ScreenPictures.h"
#include "Platform/DesktopTestTools.h"
#include "SpawnWithLog.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/SecretStore.h"

namespace ChannelWalks {

namespace {

using CorvelleAppTests::ProgramRun;
using CorvelleAppTests::readFile;

// The program's accessible application: its name holds this.
const std::string programName = "Corvelle";

const char* const sessionClear = "secret-tool clear xdg:schema com.corvelle.Secret service "
                                 "com.corvelle.supabase.session account \"$(id -un)\" 2>/dev/null";

Place placeOf(const PlatformTests::AccessibleControl& control)
{
    return { .x = control.centreX(),
        .y = control.centreY(),
        .selected = control.selected,
        .enabled = control.enabled,
        .editable = control.editable,
        .checked = control.checked,
        .focused = control.focused };
}

PlatformTests::AccessibleControl controlOf(const nlohmann::json& read)
{
    return { .name = read.value("name", std::string()),
        .role = read.value("role", std::string()),
        .x = read.value("x", 0),
        .y = read.value("y", 0),
        .width = read.value("width", 0),
        .height = read.value("height", 0),
        .selected = read.value("selected", false),
        .enabled = read.value("enabled", false),
        .editable = read.value("editable", false),
        .checked = read.value("checked", false),
        .focused = read.value("focused", false) };
}

} // namespace

// The reader of the second program's tree (tests/Platform/fixtures/AccessibleTreeReader.cpp),
// started on that program's session bus: a request a line in, an answer a line out.
class TreeReader {
public:
    explicit TreeReader(const std::vector<std::string>& environment)
    {
        int toReader[2] = { -1, -1 };
        int fromReader[2] = { -1, -1 };
        if (::pipe2(toReader, O_CLOEXEC) != 0) {
            return;
        }
        if (::pipe2(fromReader, O_CLOEXEC) != 0) {
            ::close(toReader[0]);
            ::close(toReader[1]);
            return;
        }
        pid_ = spawnChild({ CORVELLE_ACCESSIBLE_TREE_READER }, environment, [&](posix_spawn_file_actions_t& actions) {
            posix_spawn_file_actions_adddup2(&actions, toReader[0], STDIN_FILENO);
            posix_spawn_file_actions_adddup2(&actions, fromReader[1], STDOUT_FILENO);
        });
        ::close(toReader[0]);
        ::close(fromReader[1]);
        requests_ = ::fdopen(toReader[1], "w");
        answers_ = ::fdopen(fromReader[0], "r");
    }
    ~TreeReader()
    {
        // The end of its input ends it.
        if (requests_ != nullptr) {
            std::fclose(requests_);
        }
        if (pid_ > 0
            && !PlatformTests::waitUntil(
                [&] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; }, std::chrono::seconds(5))) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (answers_ != nullptr) {
            std::fclose(answers_);
        }
    }
    TreeReader(const TreeReader&) = delete;
    TreeReader& operator=(const TreeReader&) = delete;

    // The answer to `request` about the program's windows; an object holding "error" when the
    // reader did not answer.
    nlohmann::json ask(nlohmann::json request)
    {
        if (requests_ == nullptr || answers_ == nullptr) {
            return { { "error", "the reader did not start" } };
        }
        request["application"] = programName;
        if (program > 0) {
            request["pid"] = program;
        }
        const auto line = request.dump() + "\n";
        if (std::fputs(line.c_str(), requests_) < 0 || std::fflush(requests_) != 0) {
            return { { "error", "the reader is gone" } };
        }
        std::string answer;
        for (int c; (c = std::fgetc(answers_)) != EOF && c != '\n';) {
            answer += static_cast<char>(c);
        }
        const auto parsed = nlohmann::json::parse(answer, nullptr, false);
        return parsed.is_object() ? parsed : nlohmann::json { { "error", "the reader answered " + answer } };
    }

    std::vector<PlatformTests::AccessibleControl> controls(const nlohmann::json& request)
    {
        std::vector<PlatformTests::AccessibleControl> controls;
        const auto answer = ask(request);
        EXPECT_FALSE(answer.contains("error")) << answer.dump();
        for (const auto& control : answer.value("controls", nlohmann::json::array())) {
            controls.push_back(controlOf(control));
        }
        return controls;
    }

    // The second program's process once it runs: only its windows are read, even where the
    // first program's share the bus.
    pid_t program = 0;

private:
    pid_t pid_ = -1;
    FILE* requests_ = nullptr;
    FILE* answers_ = nullptr;
};

namespace {

// The reader the lookups ask while the walk reads the second program; none while it reads the
// first, in this process.
TreeReader* remoteReader = nullptr;

// The first seat's latest program: only its windows are read, not those of a program of the same
// name still on the bus (one on its way out, or a second start handing over).
pid_t firstProgram = 0;

PlatformTests::Applications firstSeat()
{
    return { programName, firstProgram };
}

PlatformTests::AccessibleTree treeOf(
    const nlohmann::json& question, const std::function<bool(const std::string&)>& keep)
{
    return remoteReader != nullptr ? PlatformTests::AccessibleTree(remoteReader->controls(question))
                                   : PlatformTests::AccessibleTree(firstSeat(), keep);
}

PlatformTests::AccessibleTree controlsNamed(const std::string& name)
{
    return treeOf({ { "names", { name } } }, [&](const std::string& shown) { return shown == name; });
}

// Runs the shell command and gives its standard output, or none when it failed.
std::optional<std::string> outputOf(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    std::string output;
    char chunk[512];
    while (const std::size_t read = std::fread(chunk, 1, sizeof chunk, pipe)) {
        output.append(chunk, read);
    }
    const int status = ::pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return output;
}

std::string loginName()
{
    if (const auto* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name != nullptr) {
        return entry->pw_name;
    }
    return std::to_string(::geteuid());
}

// The keyring on another session bus than this process's, reached through secret-tool started on
// that bus, with the program's own schema and attributes: libsecret keeps this process's first bus.
class KeyringOnBus final : public Support::SecretStore {
public:
    explicit KeyringOnBus(std::string bus)
        : bus_(std::move(bus))
    {
    }

    std::optional<std::string> read(std::string_view service, std::string_view account) override
    {
        return outputOf(onBus("secret-tool lookup " + attributes(service, account)));
    }

    void write(std::string_view service, std::string_view account, std::string_view secret) override
    {
        const auto command = onBus("secret-tool store --label="
            + shellQuoted("Corvelle: " + std::string(service) + " (" + std::string(account) + ")") + " "
            + attributes(service, account));
        FILE* pipe = ::popen(command.c_str(), "w");
        if (pipe == nullptr) {
            throw Support::SecretStoreError("secret-tool did not start");
        }
        const bool written = std::fwrite(secret.data(), 1, secret.size(), pipe) == secret.size();
        const int status = ::pclose(pipe);
        if (!written || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            throw Support::SecretStoreError("secret-tool could not store the item");
        }
    }

    void remove(std::string_view service, std::string_view account) override
    {
        std::system(onBus("secret-tool clear " + attributes(service, account)).c_str());
    }

private:
    std::string onBus(const std::string& command) const
    {
        return "DBUS_SESSION_BUS_ADDRESS=" + shellQuoted(bus_) + " " + command;
    }
    static std::string attributes(std::string_view service, std::string_view account)
    {
        return "xdg:schema com.corvelle.Secret service " + shellQuoted(std::string(service)) + " account "
            + shellQuoted(std::string(account));
    }

    std::string bus_;
};

// The folders a program keeps its own things in, under `folder`, and the environment naming the
// cache and state ones (scratchProgramEnvironment names the others).
std::vector<std::string> ownCacheAndState(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder / "cache");
    std::filesystem::create_directories(folder / "state");
    return { "XDG_CACHE_HOME=" + (folder / "cache").string(), "XDG_STATE_HOME=" + (folder / "state").string() };
}

} // namespace

std::vector<Place> placesNamed(const std::string& name)
{
    std::vector<Place> places;
    const auto shown = controlsNamed(name);
    for (const auto& control : shown.controls()) {
        places.push_back(placeOf(control));
    }
    return places;
}

std::optional<Place> named(const std::string& name)
{
    if (remoteReader != nullptr) {
        const auto controls = remoteReader->controls({ { "first", name } });
        return controls.empty() ? std::nullopt : std::optional(placeOf(controls.front()));
    }
    const auto control = PlatformTests::firstShownControl(firstSeat(), name);
    return control ? std::optional(placeOf(*control)) : std::nullopt;
}

bool shows(const std::string& name)
{
    return named(name).has_value();
}

bool showsWithin(const std::string& name, std::chrono::milliseconds limit)
{
    return PlatformTests::waitUntil([&] { return shows(name); }, limit);
}

bool goneWithin(const std::string& name, std::chrono::milliseconds limit)
{
    return PlatformTests::waitUntil([&] { return !shows(name); }, limit);
}

std::optional<Place> editableNamed(const std::string& name)
{
    for (const auto& place : placesNamed(name)) {
        if (place.editable) {
            return place;
        }
    }
    return std::nullopt;
}

PlatformTests::AccessibleTree shownControls(const std::set<std::string>& names)
{
    return treeOf({ { "names", names } }, [&](const std::string& name) { return names.contains(name); });
}

std::vector<std::string> namesStartingWith(const std::string& prefix)
{
    return treeOf({ { "prefix", prefix } }, [&](const std::string& name) {
        return name.starts_with(prefix);
    }).namesStartingWith(prefix);
}

std::vector<std::string> namesHolding(const std::string& part)
{
    return treeOf({ { "part", part } }, [&](const std::string& name) {
        return name.find(part) != std::string::npos;
    }).namesHolding(part);
}

std::string firstNameWithin(const std::string& prefix, std::chrono::milliseconds limit)
{
    std::string found;
    PlatformTests::waitUntil(
        [&] {
            const auto names = namesStartingWith(prefix);
            found = names.empty() ? std::string() : names.front();
            return !found.empty();
        },
        limit);
    return found;
}

std::string fieldText(const std::string& name)
{
    if (remoteReader != nullptr) {
        const auto answer = remoteReader->ask({ { "text", name } });
        return answer.value("text", nlohmann::json()).is_string() ? answer.at("text").get<std::string>() : "";
    }
    return PlatformTests::accessibleText(firstSeat(), name).value_or("");
}

std::optional<Place> settled(const std::string& name, Pick pick, std::chrono::milliseconds limit)
{
    std::optional<Place> place;
    PlatformTests::waitUntil(
        [&] {
            const auto before = place;
            if (pick == Pick::first) {
                place = named(name);
            } else {
                const auto places = placesNamed(name);
                const auto further
                    = [pick](const Place& a, const Place& b) { return pick == Pick::lowest ? a.y < b.y : a.x < b.x; };
                place = places.empty() ? std::nullopt
                                       : std::optional(*std::max_element(places.begin(), places.end(), further));
            }
            if (!place) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return false;
            }
            if (!before || before->x != place->x || before->y != place->y) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                return false;
            }
            return true;
        },
        limit);
    return place;
}

std::optional<Place> settled(const std::string& name, std::chrono::milliseconds limit)
{
    return settled(name, Pick::first, limit);
}

bool clickAt(const std::optional<Place>& place)
{
    if (!place) {
        return false;
    }
    return std::system(
               ("xdotool mousemove " + std::to_string(place->x) + " " + std::to_string(place->y) + " click 1").c_str())
        == 0;
}

bool clickNamed(const std::string& name, Pick pick)
{
    return clickAt(settled(name, pick));
}

std::optional<Place> fieldNamed(const std::string& name)
{
    return settled(name, Pick::rightmost);
}

void typeText(const std::string& text)
{
    // Plain ASCII has a key of its own in the layout and is never lost at xdotool's own pace; a
    // character without one is typed through a key remapped for it, which the program must read
    // before the next remap.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f;
    });
    ASSERT_EQ(std::system(("xdotool type --delay " + std::string(plain ? "12 " : "40 ") + shellQuoted(text)).c_str()), 0);
}

void pressKey(const std::string& keys)
{
    ASSERT_EQ(std::system(("xdotool key " + keys).c_str()), 0);
}

std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

void savePicture(const std::string& name)
{
    CorvelleAppTests::savePicture(CorvelleAppTests::picturesIn("/tmp") / name);
}

const std::string ChannelWalk::password = "a long password";
const std::string ChannelWalk::signedInReady = "Corvelle signed-in surfaces arm: complete=Y";

WalkGround::WalkGround(const std::string& scratchName)
    : scratch(scratchName)
{
}

void WalkGround::finish()
{
    if (finished) {
        return;
    }
    finished = true;
    if (program) {
        program->terminate();
        EXPECT_EQ(program->waitForExit(std::chrono::seconds(15)), 0);
        program.reset();
    }
    // Before what a walk adds behind the backend (the speech service of its functions) goes.
    backend.stop();
    std::system(sessionClear);
    remoteReader = nullptr;
    secondReader.reset();
    if (!secondServices.empty()) {
        EXPECT_EQ(
            std::system((shellQuoted(CORVELLE_TEST_SERVICES_SCRIPT) + " stop " + shellQuoted(secondServices)).c_str()),
            0);
    }
}

ChannelWalk::ChannelWalk(const std::string& scratchName)
    : ground_(std::make_shared<WalkGround>(scratchName))
{
}

ChannelWalk::ChannelWalk(std::shared_ptr<WalkGround> shared)
    : ground_(std::move(shared))
    , shared_(true)
{
}

void ChannelWalk::SetUp()
{
    remoteReader = nullptr;
    if (ground_->started) {
        return;
    }
    ground_->started = true;
    folder = scratch_.path();
    auto more = ownCacheAndState(folder);
    more.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
    environment = CorvelleAppTests::scratchProgramEnvironment(folder, more);
    remoteReader = nullptr;
    std::system(sessionClear);
    beforeBackendStarts();
    backend.start();
}

void ChannelWalk::TearDown()
{
    remoteReader = nullptr;
    if (!shared_) {
        ground_->finish();
        return;
    }
    if (HasFailure() && ground_->program) {
        quit(std::move(ground_->program));
    }
}

void ChannelWalk::startSecondSeat()
{
    ASSERT_TRUE(secondServices.empty()) << "the second program's services are already started";
    // Every line is `export NAME='value'`, the value free of quotes.
    const auto started = outputOf(shellQuoted(CORVELLE_TEST_SERVICES_SCRIPT) + " start keyring accessibility");
    ASSERT_TRUE(started) << "the second keyring and accessibility bus did not start";
    std::istringstream lines(*started);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find("='");
        if (!line.starts_with("export ") || equals == std::string::npos || !line.ends_with('\'')) {
            continue;
        }
        const auto name = line.substr(7, equals - 7);
        const auto value = line.substr(equals + 2, line.size() - equals - 3);
        if (name == "CORVELLE_TEST_SERVICES_DIR") {
            secondServices = value;
        } else if (name == "DBUS_SESSION_BUS_ADDRESS") {
            secondBus = value;
        }
    }
    ASSERT_FALSE(secondServices.empty()) << *started;
    ASSERT_FALSE(secondBus.empty()) << *started;
    secondFolder = folder / "b";
    auto more = ownCacheAndState(secondFolder);
    more.insert(more.end(), { "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", "DBUS_SESSION_BUS_ADDRESS=" + secondBus });
    secondEnvironment = CorvelleAppTests::scratchProgramEnvironment(secondFolder, more);
    secondReader = std::make_shared<TreeReader>(std::vector<std::string> { "DBUS_SESSION_BUS_ADDRESS=" + secondBus });
    const auto settings = folder / "config" / "Corvelle" / "settings.json";
    if (std::filesystem::exists(settings)) {
        std::filesystem::copy_file(settings, secondFolder / "config" / "Corvelle" / "settings.json",
            std::filesystem::copy_options::overwrite_existing);
    }
}

void ChannelWalk::writeSettings(const nlohmann::json& more, bool withBackend)
{
    nlohmann::json settings { { "speech.api.baseURL", "http://127.0.0.1:9/v1" } };
    if (withBackend) {
        settings["backend.baseURL"] = backend.baseURL().string();
        settings["backend.publishableKey"] = backend.publishableKey();
        settings["backend.realtimeURL"] = backend.realtimeURL().string();
    }
    settings.update(more);
    std::ofstream(folder / "config" / "Corvelle" / "settings.json") << settings.dump() << "\n";
    if (!secondFolder.empty()) {
        std::ofstream(secondFolder / "config" / "Corvelle" / "settings.json") << settings.dump() << "\n";
    }
}

std::shared_ptr<ChannelsKit::ChannelsClient> ChannelWalk::clientOf(const AccountKit::AuthSession& session)
{
    return std::make_shared<ChannelsKit::ChannelsClient>(ChannelsKit::ChannelsClient::Configuration {
        .baseURL = backend.baseURL().appendingPathComponent("rest/v1"),
        .apikey = backend.publishableKey(),
        .identityProvider =
            [session](std::stop_token) {
                return ChannelsKit::ChannelsIdentity { session.accessToken, session.userID, session.email };
            },
        .transport = curl->transport(),
    });
}

AccountKit::AuthSession ChannelWalk::signIn(const std::string& email, As as)
{
    std::shared_ptr<AccountKit::SessionSecretStore> store;
    if (as == As::theProgram) {
        store = CorvelleApp::AccountsArea::openSessionStore();
    } else if (as == As::theSecondProgram) {
        EXPECT_FALSE(secondBus.empty()) << "startSecondSeat first";
        store = std::make_shared<AccountKit::KeychainSessionStore>(
            std::make_shared<KeyringOnBus>(secondBus), AccountKit::KeychainSessionStore::programService, loginName());
    } else {
        store = std::make_shared<AccountKit::MemorySessionSecretStore>();
    }
    AccountKit::SupabaseAuthClient client(backend.authURL(), backend.publishableKey(), store,
        std::make_shared<Support::SystemClock>(), curl->transport(), std::make_shared<Support::ThreadPoolExecutor>(2));
    return client.signIn(email, password);
}

std::unique_ptr<ProgramRun> ChannelWalk::startProgram(const std::string& logName, const std::string& ready, Seat seat)
{
    logs.push_back(logName);
    (seat == Seat::first ? firstLog_ : secondLog_) = folder / logName;
    (seat == Seat::first ? ground_->firstSignedIn : ground_->secondSignedIn) = ready == signedInReady;
    auto app = std::make_unique<ProgramRun>(
        std::vector<std::string> {}, seat == Seat::first ? environment : secondEnvironment, folder / logName);
    if (!app->started()) {
        ADD_FAILURE() << "the program did not start";
        return nullptr;
    }
    if (seat == Seat::second && secondReader) {
        secondReader->program = app->processId();
    }
    if (seat == Seat::first) {
        firstProgram = app->processId();
    }
    if (!app->waitForLog(ready)) {
        ADD_FAILURE() << "the program's log never said \"" << ready << "\"";
        return nullptr;
    }
    bringForward(seat);
    return app;
}

void ChannelWalk::bringForward(Seat seat)
{
    // The second start ends once the running program has taken its request, before that program
    // has brought its hub forward. Signed in, the hub first asks to be activated, and orders
    // itself to the front again once the program has become active (or half a second on); a walk
    // that turned to the other program meanwhile would have its next click land on this hub,
    // raised late over the other. The program's "settled" line, 0.4 s after its request, says
    // whether it was active by then, and so whether that second order has been given; when it
    // was not, the hub is asked again, as a user would, now of an active program that orders
    // itself at once. At its sign-in gate the hub floats forward at once, as the request is taken.
    const auto& log = seat == Seat::first ? firstLog_ : secondLog_;
    const bool signedIn = seat == Seat::first ? ground_->firstSignedIn : ground_->secondSignedIn;
    const auto lineAfter = [&](const std::string& start, std::size_t offset) {
        const auto text = readFile(log);
        const auto at = text.find(start, std::min(offset, text.size()));
        const auto end = at == std::string::npos ? std::string::npos : text.find('\n', at);
        return end == std::string::npos ? std::string() : text.substr(at, end - at);
    };
    for (int request = 0; request < 3; ++request) {
        const auto offset = readFile(log).size();
        ProgramRun second({}, seat == Seat::first ? environment : secondEnvironment, folder / "second.log");
        EXPECT_EQ(second.waitForExit(std::chrono::seconds(10)), 0) << readFile(folder / "second.log");
        if (!PlatformTests::waitUntil(
                [&] { return !lineAfter("open section=", offset).empty(); }, std::chrono::seconds(15))) {
            ADD_FAILURE() << "the program never took the second start's request\n" << readFile(log);
            return;
        }
        if (!signedIn) {
            return;
        }
        std::string settledLine;
        PlatformTests::waitUntil(
            [&] {
                settledLine = lineAfter("settled fresh=", offset);
                return !settledLine.empty();
            },
            std::chrono::seconds(15));
        if (settledLine.find(" appActive=Y ") != std::string::npos) {
            return;
        }
        if (settledLine.empty()) {
            ADD_FAILURE() << "the program never said its hub had settled after the second start\n" << readFile(log);
            return;
        }
    }
    ADD_FAILURE() << "the program was not active when its hub settled, three requests running\n" << readFile(log);
}

ProgramRun* ChannelWalk::keptProgram(const std::string& logName, const std::string& ready)
{
    if (ground_->program) {
        bringForward();
    } else {
        ground_->program = startProgram(logName, ready);
    }
    return ground_->program.get();
}

AccountKit::AuthSession ChannelWalk::signInForKeptProgram(const std::string& email)
{
    return signIn(email, ground_->program ? As::anotherComputer : As::theProgram);
}

std::string ChannelWalk::accountOf(const std::string& email)
{
    if (const auto known = backend.userID(email)) {
        return *known;
    }
    return backend.addUser(email, password);
}

void ChannelWalk::readFrom(Seat seat)
{
    ASSERT_TRUE(seat == Seat::first || secondReader) << "startSecondSeat first";
    remoteReader = seat == Seat::second ? secondReader.get() : nullptr;
}

void ChannelWalk::turnTo(const ProgramRun& app, Seat seat)
{
    // The hub's window of that process, activated as a task bar does when the user picks it.
    const auto pid = std::to_string(app.processId());
    const auto windows = outputOf("xdotool search --all --onlyvisible --pid " + pid + " --name '^voxlet$'");
    EXPECT_TRUE(windows && !windows->empty()) << "no hub window of process " << pid;
    std::istringstream ids(windows.value_or(""));
    for (std::string id; ids >> id;) {
        EXPECT_EQ(std::system(("xdotool windowactivate --sync " + id).c_str()), 0);
    }
    readFrom(seat);
}

void ChannelWalk::quit(std::unique_ptr<ProgramRun> app)
{
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);
}

bool ChannelWalk::joined(const std::string& userID, const std::string& topic)
{
    for (const auto connection : backend.realtime().connectionsOf(userID)) {
        if (backend.realtime().hasJoined(connection, topic)) {
            return true;
        }
    }
    return false;
}

std::string ChannelWalk::log() const
{
    std::string all;
    for (const auto& name : logs) {
        all += "--- " + name + "\n" + readFile(folder / name) + "\n";
    }
    return all;
}

} // namespace ChannelWalks
