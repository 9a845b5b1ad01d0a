// A channel's Tasks tab in the real program on the private desktop, against the local fake
// backend and its realtime peer: Ana's "Launch" board shows its example, asks for an assignee,
// adds Ben's dated task that Ben's own feed receives, shows Ben's task without a reload, moves
// and re-dates a card that Ben's feed sees, follows Ben's move to Done, and keeps Ana's typed
// description while Ben renames the open task and saves only the description. Then the faults: a
// failed move and a failed rename, a task added while Ana's socket is down, an unknown status,
// and a task list the program cannot read, with Retry.
//
// The suite runs on the desktop that EndToEndDictationTests.cpp starts for every "EndToEnd"
// suite of this test program.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AccountKit/AuthSession.h"
#include "AccountKit/FakeBackend.h"
#include "AccountKit/FakeChannelRealtime.h"
#include "AccountKit/FakeChannelTables.h"
#include "AccountKit/SessionSecretStore.h"
#include "AccountKit/SupabaseAuthClient.h"
#include "ChannelsKit/ChannelRealtimeClient.h"
#include "ChannelsKit/ChannelsClient.h"
#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/ProgramRun.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/GhostWindowTestTools.h"
#include "Support/Clock.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Date.h"
#include "Support/Executor.h"
#include "TestSupport/CommandOutput.h"
#include "TestSupport/ScratchFolder.h"

namespace EndToEndChannelTasksTests {

namespace {

using CorvelleAppTests::ProgramRun;
using CorvelleAppTests::readFile;
using TestSupport::commandOutput;

void saveTasksPicture(const std::string& name)
{
    const char* folder = std::getenv("CORVELLE_TEST_PICTURES");
    const auto path = std::filesystem::path(folder != nullptr ? folder : "/tmp") / name;
    const auto shot = PlatformTests::GhostX11::screenshot();
    QImage image(shot.width, shot.height, QImage::Format_RGB32);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            image.setPixel(x, y, 0xFF000000 | shot.at(x, y));
        }
    }
    if (image.save(QString::fromStdString(path.string()))) {
        std::cout << "picture: " << path.string() << "\n";
    }
}

std::string trimmedOutput(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// `text` as one shell word, whatever quotes it holds ("Couldn't load this channel.").
std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs a small AT-SPI script over the program's accessibles; argv[1] onwards are `arguments`.
std::string atspi(const std::string& file, const std::string& body, const std::vector<std::string>& arguments)
{
    const std::string script = "import sys, gi\n"
                               "gi.require_version('Atspi', '2.0')\n"
                               "from gi.repository import Atspi\n"
                               "def apps():\n"
                               "    d = Atspi.get_desktop(0)\n"
                               "    for i in range(d.get_child_count()):\n"
                               "        a = d.get_child_at_index(i)\n"
                               "        if a is not None and 'Corvelle' in (a.get_name() or ''): yield a\n"
                               "def showing(node):\n"
                               "    return node.get_state_set().contains(Atspi.StateType.SHOWING)\n"
        + body;
    const auto path = std::filesystem::temp_directory_path() / file;
    std::ofstream(path) << script;
    std::string command = "/usr/bin/python3 '" + path.string() + "'";
    for (const auto& argument : arguments) {
        command += " " + shellQuoted(argument);
    }
    return trimmedOutput(commandOutput(command));
}

// "x y" of every showing accessible of that exact name, in tree order, one a line.
std::vector<std::string> everyNamed(const std::string& name)
{
    const auto output = atspi("corvelle-tasks-named.py",
        "found = []\n"
        "def walk(node, depth):\n"
        "    if node is None or depth > 40: return\n"
        "    try:\n"
        "        if node.get_name() == sys.argv[1] and showing(node):\n"
        "            e = node.get_extents(Atspi.CoordType.SCREEN)\n"
        "            if e.width > 0 and e.height > 0: found.append('%d %d' % (e.x + e.width // 2, e.y + e.height // "
        "2))\n"
        "        for i in range(node.get_child_count()): walk(node.get_child_at_index(i), depth + 1)\n"
        "    except Exception: pass\n"
        "for a in apps(): walk(a, 0)\n"
        "print('\\n'.join(found))\n",
        { name });
    std::vector<std::string> places;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            places.push_back(line);
        }
    }
    return places;
}

std::string named(const std::string& name)
{
    const auto places = everyNamed(name);
    return places.empty() ? std::string() : places.front();
}

// The names of the showing accessibles that start with `prefix`, in tree order.
std::vector<std::string> namesStartingWith(const std::string& prefix)
{
    const auto output = atspi("corvelle-tasks-prefix.py",
        "found = []\n"
        "def walk(node, depth):\n"
        "    if node is None or depth > 40: return\n"
        "    try:\n"
        "        name = node.get_name() or ''\n"
        "        if name.startswith(sys.argv[1]) and showing(node):\n"
        "            e = node.get_extents(Atspi.CoordType.SCREEN)\n"
        "            if e.width > 0 and e.height > 0: found.append(name.replace('\\n', ' '))\n"
        "        for i in range(node.get_child_count()): walk(node.get_child_at_index(i), depth + 1)\n"
        "    except Exception: pass\n"
        "for a in apps(): walk(a, 0)\n"
        "print('\\n'.join(found))\n",
        { prefix });
    std::vector<std::string> names;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            names.push_back(line);
        }
    }
    return names;
}

// Every accessible under the showing one of that name: "role name x y w h states", one a line.
std::string subtreeOf(const std::string& name)
{
    return atspi("corvelle-tasks-subtree.py",
        "out = []\n"
        "def dump(node, depth):\n"
        "    if node is None or depth > 12: return\n"
        "    e = node.get_extents(Atspi.CoordType.SCREEN)\n"
        "    out.append('  ' * depth + '%s %r %d %d %d %d %s' % (node.get_role_name(), node.get_name(), e.x, e.y, "
        "e.width, e.height, 'S' if showing(node) else '-'))\n"
        "    for i in range(node.get_child_count()): dump(node.get_child_at_index(i), depth + 1)\n"
        "def walk(node, depth):\n"
        "    if node is None or depth > 40: return\n"
        "    try:\n"
        "        if node.get_name() == sys.argv[1]: dump(node, 0)\n"
        "        for i in range(node.get_child_count()): walk(node.get_child_at_index(i), depth + 1)\n"
        "    except Exception as error: out.append(str(error))\n"
        "for a in apps(): walk(a, 0)\n"
        "print('\\n'.join(out))\n",
        { name });
}

// The text in the program's editable field of that accessible name.
std::string fieldText(const std::string& name)
{
    return atspi("corvelle-tasks-field.py",
        "def walk(node, depth):\n"
        "    if node is None or depth > 40: return None\n"
        "    try:\n"
        "        if node.get_name() == sys.argv[1] and showing(node):\n"
        "            t = node.get_text_iface()\n"
        "            if t is not None: return t.get_text(0, t.get_character_count())\n"
        "        for i in range(node.get_child_count()):\n"
        "            r = walk(node.get_child_at_index(i), depth + 1)\n"
        "            if r is not None: return r\n"
        "    except Exception: return None\n"
        "    return None\n"
        "for a in apps():\n"
        "    r = walk(a, 0)\n"
        "    if r is not None: print(r); break\n",
        { name });
}

bool clickAt(const std::string& found)
{
    int x = 0;
    int y = 0;
    if (std::sscanf(found.c_str(), "%d %d", &x, &y) != 2) {
        return false;
    }
    return std::system(("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1").c_str()) == 0;
}

// Waits for the accessible to show and stay where it is over two readings.
std::string settled(const std::string& name, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    std::string place;
    PlatformTests::waitUntil(
        [&] {
            const auto before = place;
            place = named(name);
            if (place.empty() || place != before) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                return false;
            }
            return true;
        },
        limit);
    return place;
}

bool showsWithin(const std::string& name, std::chrono::milliseconds limit)
{
    return PlatformTests::waitUntil([&] { return !named(name).empty(); }, limit);
}

bool goneWithin(const std::string& name, std::chrono::milliseconds limit)
{
    return PlatformTests::waitUntil([&] { return named(name).empty(); }, limit);
}

void typeText(const std::string& text)
{
    ASSERT_EQ(std::system(("xdotool type --delay 40 " + shellQuoted(text)).c_str()), 0);
}

void pressKey(const std::string& key)
{
    ASSERT_EQ(std::system(("xdotool key " + key).c_str()), 0);
}

// "MMM d" of a day key ("2026-12-20" is "Dec 20").
std::string monthDay(const std::string& dayKey)
{
    static const char* const months[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    return std::string(months[std::stoi(dayKey.substr(5, 2)) - 1]) + " "
        + std::to_string(std::stoi(dayKey.substr(8, 2)));
}

// The calendar's name of a day key's button ("2026-12-20" is "20 December 2026").
std::string dayButtonName(const std::string& dayKey)
{
    static const char* const months[] = { "January", "February", "March", "April", "May", "June", "July", "August",
        "September", "October", "November", "December" };
    return std::to_string(std::stoi(dayKey.substr(8, 2))) + " " + months[std::stoi(dayKey.substr(5, 2)) - 1] + " "
        + dayKey.substr(0, 4);
}

// The local calendar day `days` from now, "yyyy-MM-dd".
std::string localDayKey(int days)
{
    const std::time_t now = std::time(nullptr) + days * 86400;
    std::tm local {};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

const char* const tasksSessionClear = "secret-tool clear xdg:schema com.corvelle.Secret service "
                                      "com.corvelle.supabase.session account \"$(id -un)\" 2>/dev/null";

// The stand-ins of the desktop's mail handlers, first on the program's PATH: each records its
// arguments (ended by \x1f, calls by \x1e); xdg-email opens the mail program unless the file
// `mailFails` exists, and xdg-open takes no mailto address.
class MailStandIns {
public:
    explicit MailStandIns(std::filesystem::path folder)
        : folder_(std::move(folder))
    {
        std::filesystem::create_directories(bin());
        standIn("xdg-email", "[ -e '" + mailFails().string() + "' ] && exit 1\nexit 0");
        standIn("xdg-open", "case \"$1\" in\n  mailto:*) exit 1;;\nesac\nexit 0");
    }
    std::string pathEntry() const
    {
        const char* path = std::getenv("PATH");
        return "PATH=" + bin().string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
    }
    std::filesystem::path mailFails() const { return folder_ / "mail-fails"; }
    std::vector<std::vector<std::string>> calls(const std::string& name) const
    {
        std::vector<std::vector<std::string>> found;
        std::istringstream text(readFile(folder_ / (name + ".calls")));
        for (std::string call; std::getline(text, call, '\x1e');) {
            std::vector<std::string> arguments;
            std::istringstream pieces(call);
            for (std::string argument; std::getline(pieces, argument, '\x1f');) {
                arguments.push_back(argument);
            }
            found.push_back(arguments);
        }
        return found;
    }

private:
    std::filesystem::path bin() const { return folder_ / "bin"; }
    void standIn(const std::string& name, const std::string& body) const
    {
        const auto record = (folder_ / (name + ".calls")).string();
        const auto path = bin() / name;
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\037' \"$a\"; done >> '" << record
                            << "'\nprintf '\\036' >> '" << record << "'\n"
                            << body << "\n";
        ::chmod(path.c_str(), 0755);
    }

    std::filesystem::path folder_;
};

// Ben's own live feed of the channel's tasks, as the program's page asks for it.
class TaskFeed {
public:
    TaskFeed(TestPeers::FakeBackend& backend, const AccountKit::AuthSession& session, const std::string& channelID)
    {
        ChannelsKit::ChannelRealtimeClient::Configuration configuration;
        configuration.identity = [session](std::stop_token) {
            return ChannelsKit::ChannelsIdentity { session.accessToken, session.userID, session.email };
        };
        configuration.socketURL
            = ChannelsKit::ChannelRealtimeClient::makeSocketURL(backend.realtimeURL(), backend.publishableKey());
        configuration.executor = std::make_shared<Support::ThreadPoolExecutor>(2);
        client_ = ChannelsKit::ChannelRealtimeClient::create(std::move(configuration));
        client_->setOnTaskChange([this](const ChannelsKit::ChannelTask& task, bool deleted) {
            std::lock_guard lock(mutex_);
            if (!deleted) {
                changes_.push_back(task);
            }
        });
        ChannelsKit::RealtimeTopic topic { .name = "channel:" + channelID };
        for (const char* event : { "INSERT", "UPDATE" }) {
            topic.postgresChanges.push_back({ .event = event,
                .schema = "public",
                .table = "channel_tasks",
                .filter = "channel_id=eq." + channelID });
        }
        client_->start({ topic });
    }
    ~TaskFeed() { client_->stop(); }

    // Whether a received row satisfies `test`, within `limit`.
    template <typename Test> bool receives(Test test, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        return PlatformTests::waitUntil(
            [&] {
                std::lock_guard lock(mutex_);
                for (const auto& task : changes_) {
                    if (test(task)) {
                        return true;
                    }
                }
                return false;
            },
            limit);
    }

private:
    std::shared_ptr<ChannelsKit::ChannelRealtimeClient> client_;
    std::mutex mutex_;
    std::vector<ChannelsKit::ChannelTask> changes_;
};

class EndToEndChannelTasks : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = scratch_.path();
        environment = CorvelleAppTests::scratchProgramEnvironment(
            folder, { "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", mail.pathEntry() });
        std::system(tasksSessionClear);
        backend.start();
    }
    void TearDown() override { std::system(tasksSessionClear); }

    void writeSettings()
    {
        nlohmann::json settings { { "backend.baseURL", backend.baseURL().string() },
            { "backend.publishableKey", backend.publishableKey() },
            { "backend.realtimeURL", backend.realtimeURL().string() } };
        std::ofstream(folder / "config" / "Corvelle" / "settings.json") << settings.dump() << "\n";
    }

    std::shared_ptr<ChannelsKit::ChannelsClient> clientOf(const AccountKit::AuthSession& session)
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

    AccountKit::AuthSession signIn(const std::string& email, bool asTheProgram)
    {
        AccountKit::SupabaseAuthClient client(backend.authURL(), backend.publishableKey(),
            asTheProgram ? CorvelleApp::AccountsArea::openSessionStore()
                         : std::make_shared<AccountKit::MemorySessionSecretStore>(),
            std::make_shared<Support::SystemClock>(), curl->transport(),
            std::make_shared<Support::ThreadPoolExecutor>(2));
        return client.signIn(email, "a long password");
    }

    bool joined(const std::string& userID, const std::string& topic)
    {
        for (const auto connection : backend.realtime().connectionsOf(userID)) {
            if (backend.realtime().hasJoined(connection, topic)) {
                return true;
            }
        }
        return false;
    }

    std::optional<ChannelsKit::ChannelTask> storedTask(
        const AccountKit::AuthSession& session, const std::string& channelID, const std::string& title)
    {
        for (const auto& task : clientOf(session)->listTasks(channelID)) {
            if (task.title == title) {
                return task;
            }
        }
        return std::nullopt;
    }

    // The bodies of the task updates sent, in order.
    std::vector<nlohmann::json> taskPatches()
    {
        std::vector<nlohmann::json> bodies;
        for (const auto& request : backend.channels().requests()) {
            if (request.method == "PATCH" && request.path.find("channel_tasks") != std::string::npos) {
                bodies.push_back(nlohmann::json::parse(request.body, nullptr, false));
            }
        }
        return bodies;
    }

    // Opens a card's actions menu and picks an item of it.
    void pickFromCardMenu(const std::string& title, const std::string& item)
    {
        ASSERT_TRUE(clickAt(settled("Task actions for " + title))) << log();
        ASSERT_TRUE(clickAt(settled(item, std::chrono::seconds(10)))) << log();
    }

    std::string log() const { return readFile(folder / "corvelle.log"); }

    TestSupport::ScratchFolder scratch_ { "e2e-channel-tasks" };
    std::filesystem::path folder;
    MailStandIns mail { scratch_.path() };
    std::vector<std::string> environment;
    TestPeers::FakeBackend backend;
    std::shared_ptr<Support::CurlHttpTransport> curl = Support::CurlHttpTransport::create();
};

TEST_F(EndToEndChannelTasks, TheBoardIsSharedLiveAndKeepsWhatEachMemberChanged)
{
    const auto anaID = backend.addUser("ana@example.com", "a long password");
    const auto benID = backend.addUser("ben@example.com", "a long password");
    writeSettings();
    const auto ana = signIn("ana@example.com", true);
    const auto ben = signIn("ben@example.com", false);
    const auto launch = clientOf(ana)->createChannel("Launch");
    clientOf(ana)->addMember(launch.id, benID);

    ProgramRun app({}, environment, folder / "corvelle.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForLog("Corvelle signed-in surfaces arm: complete=Y")) << log();
    // A second start hands over to the running program, which shows its hub.
    ProgramRun second({}, environment, folder / "second.log");
    EXPECT_EQ(second.waitForExit(std::chrono::seconds(10)), 0) << readFile(folder / "second.log");

    ASSERT_TRUE(clickAt(settled("Channel Launch"))) << log() << app.stacks();
    ASSERT_TRUE(
        PlatformTests::waitUntil([&] { return joined(anaID, "channel:" + launch.id); }, std::chrono::seconds(15)))
        << log();
    // Ben's address, typed once, names him from here on (he is already a member).
    saveTasksPicture("channel-tasks-opened.png");
    ASSERT_TRUE(clickAt(settled("Add member by email"))) << log() << [] {
        std::string all;
        for (const auto& name : namesStartingWith("")) {
            all += name + " | ";
        }
        return all;
    }();
    typeText("ben@example.com");
    pressKey("Return");
    ASSERT_TRUE(
        PlatformTests::waitUntil([&] { return fieldText("Add member by email").empty(); }, std::chrono::seconds(10)))
        << log();

    TaskFeed bensFeed(backend, ben, launch.id);
    ASSERT_TRUE(
        PlatformTests::waitUntil([&] { return joined(benID, "channel:" + launch.id); }, std::chrono::seconds(15)));

    // 1. The example card and "Nothing here yet.".
    ASSERT_TRUE(clickAt(settled("Tasks"))) << log();
    EXPECT_FALSE(settled("Prepare the launch brief \u00b7 Jul 30 \u00b7 AN, example").empty()) << log();
    EXPECT_EQ(everyNamed("Nothing here yet.").size(), 2u) << "Doing and Done are empty";
    EXPECT_FALSE(named("To do column, 0 tasks").empty());
    saveTasksPicture("channel-tasks-empty.png");

    // 2. A title and Return without an assignee.
    const auto composers = everyNamed("Add a task");
    ASSERT_EQ(composers.size(), 3u);
    ASSERT_TRUE(clickAt(composers[0]));
    typeText("Write the brief");
    pressKey("Return");
    EXPECT_TRUE(showsWithin("Composer error: Pick an assignee.", std::chrono::seconds(10))) << log();
    saveTasksPicture("channel-tasks-pick-assignee.png");

    // 3. Ben, today in the composer's chip, and Return: the dated card, and Ben's feed has it.
    ASSERT_TRUE(clickAt(settled("Assignee for new task in To do: none"))) << log();
    ASSERT_TRUE(clickAt(settled("ben@example.com", std::chrono::seconds(10)))) << log();
    EXPECT_TRUE(goneWithin("Composer error: Pick an assignee.", std::chrono::seconds(10)));
    ASSERT_TRUE(clickAt(settled("Due date for new task in To do: none"))) << log();
    ASSERT_FALSE(settled("Due date calendar", std::chrono::seconds(10)).empty()) << log();
    const auto today = localDayKey(0);
    saveTasksPicture("channel-tasks-calendar.png");
    ASSERT_TRUE(clickAt(settled(dayButtonName(today), std::chrono::seconds(10)))) << subtreeOf("Due date calendar");
    EXPECT_FALSE(settled("Due date for new task in To do: " + monthDay(today), std::chrono::seconds(10)).empty())
        << log();
    pressKey("Escape");
    ASSERT_TRUE(clickAt(everyNamed("Add a task").at(0)));
    pressKey("Return");
    EXPECT_FALSE(settled("Task Write the brief, To do").empty()) << log();
    EXPECT_FALSE(named("Due date for Write the brief: " + monthDay(today)).empty());
    EXPECT_TRUE(bensFeed.receives([&](const ChannelsKit::ChannelTask& task) {
        return task.title == "Write the brief" && task.assigneeID == benID && task.dueDate == today;
    })) << "Ben's feed gets the insert";
    saveTasksPicture("channel-tasks-added.png");

    // 4. Ben adds a task for Ana: it shows on her board without a reload.
    clientOf(ben)->createTask(
        launch.id, "Book the venue", ChannelsKit::ChannelTaskStatus::todo, std::nullopt, anaID, 1);
    EXPECT_TRUE(showsWithin("Task Book the venue, To do", std::chrono::seconds(10))) << log();
    saveTasksPicture("channel-tasks-live-insert.png");

    // 5. A move to Doing and another day through the card's chip; Ben's feed sees both.
    pickFromCardMenu("Write the brief", "Move to Doing");
    EXPECT_FALSE(settled("Task Write the brief, Doing", std::chrono::seconds(10)).empty()) << log();
    EXPECT_TRUE(bensFeed.receives([&](const ChannelsKit::ChannelTask& task) {
        return task.title == "Write the brief" && task.status == ChannelsKit::ChannelTaskStatus::doing;
    }));
    const auto tomorrow = localDayKey(1);
    ASSERT_TRUE(clickAt(settled("Due date for Write the brief: " + monthDay(today)))) << log();
    ASSERT_FALSE(settled("Due date calendar", std::chrono::seconds(10)).empty()) << log();
    ASSERT_TRUE(clickAt(settled(dayButtonName(tomorrow), std::chrono::seconds(10)))) << log();
    EXPECT_FALSE(settled("Due date for Write the brief: " + monthDay(tomorrow), std::chrono::seconds(10)).empty())
        << log();
    pressKey("Escape");
    EXPECT_TRUE(bensFeed.receives([&](const ChannelsKit::ChannelTask& task) {
        return task.title == "Write the brief" && task.dueDate == tomorrow
            && task.status == ChannelsKit::ChannelTaskStatus::doing;
    }));
    saveTasksPicture("channel-tasks-moved.png");

    // 6. Ben marks it done: Ana's card moves to Done.
    const auto brief = storedTask(ben, launch.id, "Write the brief");
    ASSERT_TRUE(brief.has_value());
    clientOf(ben)->updateTask(brief->id, ChannelsKit::TaskPatch { .status = ChannelsKit::ChannelTaskStatus::done });
    EXPECT_TRUE(showsWithin("Task Write the brief, Done", std::chrono::seconds(10))) << log();
    EXPECT_FALSE(named("Done column, 1 tasks").empty());

    // 7. Ana types a description while Ben renames the task: her field takes his title, her
    //    description stays, and Save sends only the description.
    ASSERT_TRUE(clickAt(settled("Task Book the venue, To do"))) << log();
    ASSERT_FALSE(settled("Task description", std::chrono::seconds(10)).empty()) << log();
    ASSERT_TRUE(clickAt(named("Task description")));
    typeText("Call three places");
    const auto venue = storedTask(ben, launch.id, "Book the venue");
    ASSERT_TRUE(venue.has_value());
    clientOf(ben)->updateTask(venue->id, ChannelsKit::TaskPatch { .title = "Book the big venue" });
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return fieldText("Task title") == "Book the big venue"; }, std::chrono::seconds(10)))
        << log();
    EXPECT_EQ(fieldText("Task description"), "Call three places");
    saveTasksPicture("channel-tasks-sheet-rebased.png");
    const auto patchesBefore = taskPatches().size();
    ASSERT_TRUE(clickAt(settled("Save"))) << log();
    EXPECT_TRUE(goneWithin("Task description", std::chrono::seconds(10))) << log();
    const auto patches = taskPatches();
    ASSERT_EQ(patches.size(), patchesBefore + 1) << log();
    EXPECT_EQ(patches.back(), (nlohmann::json { { "description", "Call three places" } }));
    const auto saved = storedTask(ben, launch.id, "Book the big venue");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->description, "Call three places");

    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(15)), 0);
}

// A suite of its own, so each walk has the whole of a suite's time on a slow machine.
class EndToEndChannelTaskFaults : public EndToEndChannelTasks { };

TEST_F(EndToEndChannelTaskFaults, FaultsLeaveTheBoardRightAndKeepWhatWasTyped)
{
    const auto anaID = backend.addUser("ana@example.com", "a long password");
    const auto benID = backend.addUser("ben@example.com", "a long password");
    writeSettings();
    const auto ana = signIn("ana@example.com", true);
    const auto ben = signIn("ben@example.com", false);
    const auto launch = clientOf(ana)->createChannel("Launch");
    clientOf(ana)->addMember(launch.id, benID);
    clientOf(ana)->createTask(
        launch.id, "Draft the plan", ChannelsKit::ChannelTaskStatus::todo, std::nullopt, anaID, 0);
    const auto broken = clientOf(ana)->createChannel("Broken");

    ProgramRun app({}, environment, folder / "corvelle.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForLog("Corvelle signed-in surfaces arm: complete=Y")) << log();
    // A second start hands over to the running program, which shows its hub.
    ProgramRun second({}, environment, folder / "second.log");
    EXPECT_EQ(second.waitForExit(std::chrono::seconds(10)), 0) << readFile(folder / "second.log");
    ASSERT_TRUE(clickAt(settled("Channel Launch"))) << log();
    ASSERT_TRUE(
        PlatformTests::waitUntil([&] { return joined(anaID, "channel:" + launch.id); }, std::chrono::seconds(15)))
        << log();
    ASSERT_TRUE(clickAt(settled("Tasks"))) << log();
    ASSERT_FALSE(settled("Task Draft the plan, To do").empty()) << log();

    // A 503 on a move: the error line, and the card where it was.
    backend.channels().failNext(1, 503);
    pickFromCardMenu("Draft the plan", "Move to Doing");
    EXPECT_TRUE(showsWithin("Task error: Something went wrong \u2014 please try again.", std::chrono::seconds(10)))
        << log() << [&] {
               std::string all;
               for (const auto& name : namesStartingWith("Task error")) {
                   all += name + "\n";
               }
               return all;
           }();
    EXPECT_FALSE(named("Task Draft the plan, To do").empty()) << "the card stays in To do";
    saveTasksPicture("channel-tasks-move-failed.png");

    // A failed rename keeps the typed title; Return tries again and ends the edit.
    pickFromCardMenu("Draft the plan", "Rename");
    ASSERT_FALSE(settled("Task title").empty()) << log();
    pressKey("ctrl+a");
    typeText("Draft the real plan");
    backend.channels().failNext(1, 503);
    pressKey("Return");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(fieldText("Task title"), "Draft the real plan") << log();
    pressKey("Return");
    EXPECT_TRUE(showsWithin("Task Draft the real plan, To do", std::chrono::seconds(10))) << log();
    EXPECT_TRUE(goneWithin("Task title", std::chrono::seconds(5)));

    // Ana's socket drops while Ben adds a task: it is on her board after the reconnect.
    backend.realtime().refuseJoins(true);
    for (const auto connection : backend.realtime().connectionsOf(anaID)) {
        backend.realtime().drop(connection);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    clientOf(ben)->createTask(
        launch.id, "Added while away", ChannelsKit::ChannelTaskStatus::doing, std::nullopt, benID, 0);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    backend.realtime().refuseJoins(false);
    EXPECT_TRUE(showsWithin("Task Added while away, Doing", std::chrono::seconds(60))) << log();

    // A feed row with a status the program does not know shows under To do.
    auto odd = backend.channels().put("channel_tasks",
        { { "channel_id", launch.id }, { "title", "Odd status" }, { "status", "todo" }, { "position", 5 },
            { "created_by", benID } });
    odd["status"] = "blocked";
    const nlohmann::json change { { "schema", "public" }, { "table", "channel_tasks" }, { "type", "insert" },
        { "commit_timestamp", odd.value("created_at", "") }, { "record", odd }, { "columns", nlohmann::json::array() },
        { "errors", nullptr } };
    for (const auto connection : backend.realtime().connectionsOf(anaID)) {
        backend.realtime().sendText(connection,
            nlohmann::json { { "topic", "realtime:channel:" + launch.id }, { "event", "postgres_changes" },
                { "payload", { { "data", change }, { "ids", nlohmann::json::array() } } }, { "ref", nullptr } }
                .dump());
    }
    EXPECT_TRUE(showsWithin("Task Odd status, To do", std::chrono::seconds(10))) << log();
    saveTasksPicture("channel-tasks-after-faults.png");

    // A stored task without a title fails the load of "Broken"; Retry loads once it has one.
    const auto untitled = backend.channels().put("channel_tasks",
        { { "channel_id", broken.id }, { "status", "todo" }, { "position", 0 }, { "created_by", anaID } });
    ASSERT_TRUE(clickAt(settled("Channel Broken"))) << log();
    ASSERT_TRUE(clickAt(settled("Tasks"))) << log();
    EXPECT_FALSE(settled("Couldn't load this channel.", std::chrono::seconds(15)).empty()) << log();
    saveTasksPicture("channel-tasks-load-failed.png");
    clientOf(ana)->updateTask(untitled.at("id").get<std::string>(), ChannelsKit::TaskPatch { .title = "Mended" });
    ASSERT_TRUE(clickAt(settled("Retry loading channel"))) << log();
    EXPECT_TRUE(goneWithin("Couldn't load this channel.", std::chrono::seconds(15))) << log();
    EXPECT_FALSE(settled("Task Mended, To do").empty()) << log();

    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(15)), 0);
}

} // namespace

} // namespace EndToEndChannelTasksTests
