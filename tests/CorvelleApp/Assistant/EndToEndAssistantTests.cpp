// The assistant through the real program on the private desktop: the companion chord opens the
// chat beside the ghost with the keyboard in its composer, a question is answered from a seeded
// library by the real engine over the real database (the fake model only searches and repeats
// the first hit), the answer and its source chip are read over the accessibility bus, and the
// conversation is stored; Escape closes the chat, and a triple click on the ghost or the menu's
// talk item brings the same conversation back. "Open in Hub" shows it on the hub's assistant
// page, where the date filter's chips narrow the list and clicks file the conversation in a new
// folder, rename it and delete it, read back from the database.
// An e-mail and a meeting the model drafts from a recording go to stand-ins of the desktop's mail
// and calendar handlers from their cards, after the user's look at the proposed recipients.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "CorvelleApp/FakeSpeechService.h"
#include "CorvelleApp/ProgramRun.h"
#include "Platform/AccessibleControls.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/GhostWindowTestTools.h"
#include "CorvelleApp/ScreenPictures.h"
#include "Platform/X11GlobalKeySource.h"
#include "DictationCore/GlobalHotkey.h"
#include "Store/SQLiteStore.h"
#include "Support/MainQueue.h"
#include "TestSupport/ScratchFolder.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace EndToEndAssistantTests {

namespace {

using CorvelleAppTests::FakeSpeechService;
using CorvelleAppTests::ProgramRun;
using CorvelleAppTests::readFile;
namespace GhostX11 = PlatformTests::GhostX11;

const std::string kickoffID = "REC-KICKOFF";
const std::string kickoffWords = "kickoff decision: ship the aha loop first and keep the build green";
const std::string question = "what did we decide at kickoff";
const char* const composerName = "Message Zibbo…";

using CorvelleAppTests::picturesIn;
using CorvelleAppTests::savePicture;

void tap(const std::string& key, const char* modifier = nullptr)
{
    if (modifier != nullptr) {
        PlatformTests::pressKey(modifier);
    }
    PlatformTests::pressKey(key);
    PlatformTests::releaseKey(key);
    if (modifier != nullptr) {
        PlatformTests::releaseKey(modifier);
    }
}

void typeText(const std::string& text)
{
    for (const char c : text) {
        switch (c) {
        case ' ':
            tap("space");
            break;
        case '@':
            tap("2", "Shift_L");
            break;
        case '.':
            tap("period");
            break;
        case ',':
            tap("comma");
            break;
        default:
            tap(std::string(1, c));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

// Every accessible object of the program, one per line, for a failure's message.
std::string describeControls(pid_t pid)
{
    std::string text;
    for (const auto& control : PlatformTests::accessibleControls(pid)) {
        text += control.role + " '" + control.name.substr(0, 120) + "'\n";
    }
    return text;
}

// The first showing object of the program whose name holds `fragment`.
std::optional<PlatformTests::AccessibleControl> controlContaining(pid_t pid, const std::string& fragment)
{
    for (const auto& control : PlatformTests::accessibleControls(pid)) {
        if (control.name.find(fragment) != std::string::npos) {
            return control;
        }
    }
    return std::nullopt;
}

bool showing(pid_t pid, const std::string& fragment, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    return PlatformTests::waitUntil([&] { return controlContaining(pid, fragment).has_value(); }, timeout);
}

// Whether the program holds the companion's chord: it is registered after the talk key is armed,
// in the same arming of the signed-in surfaces, which logs once every one of them is up. A chord
// pressed between the two lines reaches no one.
bool chordArmed(const ProgramRun& app)
{
    return app.waitForLog("Corvelle talk key armed") && app.waitForLog("Corvelle signed-in surfaces arm: complete=Y");
}

bool gone(pid_t pid, const std::string& fragment)
{
    return PlatformTests::waitUntil([&] { return !controlContaining(pid, fragment).has_value(); });
}

// The ghost: the program's smallest viewable window.
std::optional<GhostX11::Geometry> ghostFrame(pid_t pid)
{
    std::optional<GhostX11::Geometry> smallest;
    for (const auto window : GhostX11::windowsOfProcess(pid)) {
        if (!GhostX11::readBack(window).viewable) {
            continue;
        }
        const auto frame = GhostX11::geometry(window);
        if (!smallest || frame.width * frame.height < smallest->width * smallest->height) {
            smallest = frame;
        }
    }
    return smallest;
}

class EndToEndAssistant : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = scratch_.path();
        environment = CorvelleAppTests::scratchProgramEnvironment(folder);
        ASSERT_EQ(std::system("printf '%s' test-key | secret-tool store --label='Corvelle speech API key' xdg:schema "
                              "com.corvelle.Secret service com.corvelle.openai account \"$(id -un)\""),
            0);
        api = std::make_unique<FakeSpeechService>(FakeSpeechService::Realtime::refused);
        std::ofstream(folder / "config" / "Corvelle" / "settings.json")
            << "{\"speech.api.baseURL\": \"http://127.0.0.1:" << api->port() << "/v1\"}\n";

        // A library of 500 recordings, one of them the kickoff's decision.
        Store::SQLiteStore store(databasePath().string());
        const auto now = Support::Date::now();
        for (int i = 0; i < 500; ++i) {
            AppCore::Recording recording;
            recording.kind = AppCore::Recording::Kind::dictation;
            recording.createdAt = recording.updatedAt = Support::Date::fromSecondsSince1970(now.secondsSince1970() - 3600.0 * (i + 1));
            if (i == 250) {
                recording.id = kickoffID;
                recording.title = "Kickoff";
                recording.transcript = kickoffWords;
            } else {
                recording.id = "REC-" + std::to_string(i);
                recording.title = "Groceries " + std::to_string(i);
                recording.transcript = "remember to buy apples, bread and oat milk for week " + std::to_string(i);
            }
            store.saveRecording(recording);
        }
    }

    std::filesystem::path databasePath() const { return folder / "data" / "Corvelle" / "quorrel.sqlite"; }
    std::string log() const { return readFile(folder / "corvelle.log"); }

    struct Stored {
        std::vector<Store::ChatConversation> conversations;
        std::vector<Store::ZibboMessage> messages;
    };
    Stored stored() const
    {
        Stored found;
        try {
            Store::SQLiteStore store(databasePath().string());
            found.conversations = store.conversations();
            if (!found.conversations.empty()) {
                found.messages = store.messages(found.conversations.front().id);
            }
        } catch (const std::exception&) {
        }
        return found;
    }

    TestSupport::ScratchFolder scratch_;
    std::filesystem::path folder;
    std::vector<std::string> environment;
    std::unique_ptr<FakeSpeechService> api;
};

// Stand-ins of the desktop's mail and calendar handlers first on the program's PATH: each records
// its argument vector (arguments ended by \x1f, calls by \x1e). The mail client opens once
// `mailClientReady` exists and fails before; no handler takes a mailto address from xdg-open; a
// calendar file xdg-open is given is copied to `openedCalendarFile`, since the program removes
// its own copy later; xdg-mime names a default calendar application.
class HandlerStandIns {
public:
    explicit HandlerStandIns(std::filesystem::path folder)
        : folder_(std::move(folder))
    {
        std::filesystem::create_directories(bin());
        const std::string mailReady = mailClientReady().string();
        standIn("xdg-email", "[ -e '" + mailReady + "' ] && exit 0\nexit 1");
        standIn("xdg-open",
            "case \"$1\" in\n  /*.ics) /bin/cat \"$1\" > '" + openedCalendarFile().string()
                + "'; exit 0;;\n  mailto:*) exit 1;;\nesac\nexit 0");
        standIn("xdg-mime", "echo calendar.desktop");
        const char* path = std::getenv("PATH");
        savedPath_ = path != nullptr ? path : "";
        ::setenv("PATH", (bin().string() + ":" + savedPath_).c_str(), 1);
    }
    ~HandlerStandIns() { ::setenv("PATH", savedPath_.c_str(), 1); }
    HandlerStandIns(const HandlerStandIns&) = delete;
    HandlerStandIns& operator=(const HandlerStandIns&) = delete;

    std::filesystem::path mailClientReady() const { return folder_ / "mail-client-ready"; }
    std::filesystem::path openedCalendarFile() const { return folder_ / "opened.ics"; }

    std::vector<std::vector<std::string>> calls(const std::string& name) const
    {
        std::vector<std::vector<std::string>> found;
        std::istringstream text(readFile(folder_ / (name + ".calls")));
        std::string call;
        while (std::getline(text, call, '\x1e')) {
            std::vector<std::string> arguments;
            std::istringstream pieces(call);
            std::string argument;
            while (std::getline(pieces, argument, '\x1f')) {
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
    std::string savedPath_;
};

// A calendar file with its folded lines joined again.
std::string unfolded(std::string text)
{
    for (auto at = text.find("\r\n "); at != std::string::npos; at = text.find("\r\n ", at)) {
        text.erase(at, 3);
    }
    return text;
}

// Presses the program's showing control of that name (and role) at its centre; false when none
// showed.
bool clickOn(pid_t pid, const std::string& name, const std::optional<std::string>& role)
{
    std::optional<PlatformTests::AccessibleControl> control;
    if (!PlatformTests::waitUntil([&] {
            control = PlatformTests::findAccessibleControl(pid, name, role);
            return control.has_value() && control->width > 0;
        })) {
        return false;
    }
    // Let a card that just appeared settle where it shows.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    control = PlatformTests::findAccessibleControl(pid, name, role);
    if (!control) {
        return false;
    }
    GhostX11::click(control->centreX(), control->centreY());
    return true;
}

void tripleClick(const GhostX11::Geometry& frame)
{
    GhostX11::clicks(frame.x + frame.width / 2, frame.y + frame.height / 2, 3, 60);
}

} // namespace

TEST_F(EndToEndAssistant, TheChordOpensTheChatWhoseAnswerComesFromTheLibraryAndTheGhostBringsItBack)
{
    ProgramRun app({ "--byok" }, environment, folder / "corvelle.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(chordArmed(app)) << log();
    EXPECT_FALSE(app.logContains("Corvelle hotkey:")) << "the chord was free";
    const auto pictures = picturesIn(folder);
    const auto pid = app.processId();

    tap("space", "Alt_L");
    ASSERT_TRUE(showing(pid, composerName)) << describeControls(pid) << log();
    ASSERT_TRUE(showing(pid, "Ask me about your week")) << describeControls(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    savePicture(pictures / "assistant-overlay-open.png");

    // The composer has the keyboard: the question goes there without a click.
    typeText(question);
    tap("Return");
    Stored chat;
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            chat = stored();
            return chat.conversations.size() == 1 && chat.messages.size() == 2;
        },
        std::chrono::seconds(30)))
        << log();
    EXPECT_EQ(chat.messages[0].role, Store::ZibboMessage::Role::user);
    EXPECT_EQ(chat.messages[0].content, question);
    EXPECT_EQ(chat.messages[1].role, Store::ZibboMessage::Role::assistant);
    EXPECT_NE(chat.messages[1].content.find("aha loop"), std::string::npos) << chat.messages[1].content;
    ASSERT_FALSE(chat.messages[1].sources.empty());
    EXPECT_EQ(chat.messages[1].sources.front().id, kickoffID);
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        const auto titled = stored();
        return !titled.conversations.empty() && titled.conversations.front().title.has_value();
    })) << "the conversation is titled";

    // The answer and the chip of its recording, as assistive technology reads them.
    ASSERT_TRUE(showing(pid, "aha loop")) << describeControls(pid);
    ASSERT_TRUE(showing(pid, "Open Kickoff in your recordings")) << describeControls(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    savePicture(pictures / "assistant-overlay-answered.png");

    // Escape closes the chat; a triple click on the ghost within 30 seconds reopens it on the
    // same conversation.
    tap("Escape");
    ASSERT_TRUE(gone(pid, composerName)) << describeControls(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const auto ghost = ghostFrame(pid);
    ASSERT_TRUE(ghost);
    tripleClick(*ghost);
    ASSERT_TRUE(showing(pid, composerName)) << describeControls(pid) << log();
    EXPECT_TRUE(showing(pid, "aha loop")) << "the same conversation" << describeControls(pid);
    EXPECT_FALSE(controlContaining(pid, "Ask me about your week"));
    savePicture(pictures / "assistant-overlay-reopened.png");
    tap("Escape");
    ASSERT_TRUE(gone(pid, composerName));

    // The ghost menu's first item, "Talk to Zib", opens it too.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const auto again = ghostFrame(pid);
    ASSERT_TRUE(again);
    GhostX11::click(again->x + again->width / 2, again->y + again->height * 3 / 5, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    tap("Down");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    tap("Return");
    ASSERT_TRUE(showing(pid, composerName)) << describeControls(pid) << log();
    EXPECT_TRUE(showing(pid, "aha loop")) << "still the same conversation";
    tap("Escape");
    EXPECT_TRUE(gone(pid, composerName));
    EXPECT_EQ(stored().conversations.size(), 1u) << "reopening starts no new conversation";
}

TEST_F(EndToEndAssistant, OpenInHubShowsTheConversationOnTheAssistantPageWhereClicksFilterFileRenameAndDeleteIt)
{
    // A conversation of six weeks ago, for the date filter.
    const std::string retroID = "CONV-RETRO", retroTitle = "Spring retro";
    {
        Store::SQLiteStore store(databasePath().string());
        const auto sixWeeksAgo
            = Support::Date::fromSecondsSince1970(Support::Date::now().secondsSince1970() - 42 * 86400.0);
        store.createConversation(retroID, sixWeeksAgo);
        store.renameConversation(retroID, retroTitle);
        store.appendMessage(
            { "MSG-RETRO", retroID, Store::ZibboMessage::Role::user, "what went well this spring?", sixWeeksAgo, {} });
    }
    ProgramRun app({ "--byok" }, environment, folder / "corvelle.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(chordArmed(app)) << log();
    const auto pictures = picturesIn(folder);
    const auto pid = app.processId();
    const auto clickOn = [&](const std::string& name, const std::optional<std::string>& role, int button = 1) {
        std::optional<PlatformTests::AccessibleControl> control;
        const bool found = PlatformTests::waitUntil([&] {
            control = PlatformTests::findAccessibleControl(pid, name, role);
            return control.has_value() && control->width > 0;
        });
        EXPECT_TRUE(found) << "no control '" << name << "'\n" << describeControls(pid);
        if (found) {
            // Let a popup that just opened settle where it shows.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            control = PlatformTests::findAccessibleControl(pid, name, role);
            GhostX11::click(control->centreX(), control->centreY(), button);
        }
        return found;
    };

    tap("space", "Alt_L");
    ASSERT_TRUE(showing(pid, composerName)) << describeControls(pid) << log();
    typeText(question);
    tap("Return");
    std::string title;
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto chat = stored();
            if (chat.messages.size() != 2 || !chat.conversations.front().title) {
                return false;
            }
            title = *chat.conversations.front().title;
            return true;
        },
        std::chrono::seconds(30)))
        << log();
    ASSERT_TRUE(showing(pid, "aha loop")) << describeControls(pid);
    const auto conversationID = stored().conversations.front().id;

    // The overlay hands the conversation to the hub's page and closes.
    ASSERT_TRUE(clickOn("Open in Hub", std::nullopt));
    ASSERT_TRUE(showing(pid, "Talk to Zibbo.")) << describeControls(pid) << log();
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return PlatformTests::findAccessibleControl(pid, title, std::string("push button")).has_value(); }))
        << "the page lists the overlay's conversation\n" << describeControls(pid);
    EXPECT_TRUE(showing(pid, "aha loop")) << "its messages are on the page" << describeControls(pid);
    EXPECT_TRUE(showing(pid, "Workspace: All chats"));
    // The page's composer has the keyboard, as the page opens.
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        const auto composer = PlatformTests::findAccessibleControl(pid, composerName, std::nullopt);
        return composer && composer->focused;
    })) << describeControls(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    savePicture(pictures / "assistant-page-open-in-hub.png");

    // The date filter: under "7 days" the retro of six weeks ago leaves the list and the count
    // names the one chat left; "All" brings it back and drops the count. Each check reads the
    // accessibility tree once.
    const auto listShows = [&](bool retroShown, bool countShown) {
        return PlatformTests::waitUntil([&] {
            bool retro = false, count = false, asked = false;
            for (const auto& control : PlatformTests::accessibleControls(pid)) {
                retro = retro || (control.name == retroTitle && control.role == "push button");
                asked = asked || (control.name == title && control.role == "push button");
                count = count || control.name == "1 chat";
            }
            return asked && retro == retroShown && count == countShown;
        });
    };
    ASSERT_TRUE(clickOn("7 days", std::string("push button")));
    EXPECT_TRUE(listShows(false, true)) << describeControls(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    savePicture(pictures / "assistant-page-seven-days.png");
    ASSERT_TRUE(clickOn("All", std::string("push button")));
    EXPECT_TRUE(listShows(true, false)) << describeControls(pid);

    // A new folder, named inline, is stored and shown empty.
    ASSERT_TRUE(clickOn("Workspace: All chats", std::nullopt));
    ASSERT_TRUE(clickOn("New folder\u2026", std::nullopt));
    ASSERT_TRUE(showing(pid, "New folder name")) << describeControls(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    typeText("work");
    tap("Return");
    std::string folderID;
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        Store::SQLiteStore store(databasePath().string());
        const auto folders = store.chatFolders();
        if (folders.size() == 1 && folders.front().name == "work") {
            folderID = folders.front().id;
        }
        return !folderID.empty();
    })) << log();
    ASSERT_TRUE(showing(pid, "Workspace: work")) << describeControls(pid);
    EXPECT_TRUE(showing(pid, "No chats in this folder.")) << describeControls(pid);
    savePicture(pictures / "assistant-page-new-folder.png");

    // Back to all chats, the conversation moves into the folder from its menu.
    ASSERT_TRUE(clickOn("Workspace: work", std::nullopt));
    ASSERT_TRUE(clickOn("All chats", std::nullopt));
    ASSERT_TRUE(showing(pid, "Workspace: All chats")) << describeControls(pid);
    ASSERT_TRUE(clickOn(title, std::string("push button"), 3));
    ASSERT_TRUE(clickOn("Move to folder", std::nullopt));
    ASSERT_TRUE(clickOn("work", std::nullopt));
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        Store::SQLiteStore store(databasePath().string());
        const auto conversation = store.conversation(conversationID);
        return conversation && conversation->folderID == folderID;
    })) << describeControls(pid) << log();

    // Renamed inline from its menu.
    ASSERT_TRUE(clickOn(title, std::string("push button"), 3));
    ASSERT_TRUE(clickOn("Rename", std::nullopt));
    ASSERT_TRUE(showing(pid, "Conversation name")) << describeControls(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tap("a", "Control_L");
    typeText("launch plan");
    tap("Return");
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        Store::SQLiteStore store(databasePath().string());
        const auto conversation = store.conversation(conversationID);
        return conversation && conversation->title == std::optional<std::string>("launch plan");
    })) << describeControls(pid) << log();
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return PlatformTests::findAccessibleControl(pid, "launch plan", std::string("push button")).has_value(); }))
        << describeControls(pid);
    savePicture(pictures / "assistant-page-renamed.png");

    // Deleted from its menu at once, then the retro too: the page says there are none.
    ASSERT_TRUE(clickOn("launch plan", std::string("push button"), 3));
    ASSERT_TRUE(clickOn("Delete", std::nullopt));
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        const auto left = stored().conversations;
        return left.size() == 1 && left.front().id == retroID;
    })) << log();
    ASSERT_TRUE(gone(pid, "launch plan")) << describeControls(pid);
    ASSERT_TRUE(clickOn(retroTitle, std::string("push button"), 3));
    ASSERT_TRUE(clickOn("Delete", std::nullopt));
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return stored().conversations.empty(); })) << log();
    EXPECT_TRUE(showing(pid, "No conversations yet.")) << describeControls(pid);
    savePicture(pictures / "assistant-page-deleted.png");

    // At quit the page goes before the model it shows: none of its bindings reads a model gone.
    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(30)), 0) << log();
    EXPECT_EQ(CorvelleAppTests::occurrences(log(), "TypeError"), 0U) << log();
}

TEST_F(EndToEndAssistant, WithAltSpaceHeldElsewhereTheLogSaysSoAndATripleClickStillOpensTheChat)
{
    // Another client of the desktop holds the chord before the program starts.
    auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    Platform::X11GlobalKeySource other(mainQueue);
    const auto held = other.registerChord(DictationCore::GlobalKeySource::KeyCodes::space,
        DictationCore::GlobalKeySource::ChordModifiers::option, { DictationCore::hotKeySignature, 7 });
    ASSERT_TRUE(held);

    ProgramRun app({ "--byok" }, environment, folder / "corvelle.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForLog("Corvelle talk key armed")) << log();
    ASSERT_TRUE(app.waitForLog(
        "Corvelle hotkey: Alt+Space unavailable (claimed elsewhere) — menu and triple-click still work"))
        << log();
    const auto pid = app.processId();
    // The companion says so in its own voice, and its notice leads to the settings, which show
    // the chord as taken under the picker that chooses another.
    const std::string notice = "Alt+Space is taken by another app — pick another way to call me in Settings.";
    ASSERT_TRUE(showing(pid, notice)) << describeControls(pid) << log();
    savePicture(picturesIn(folder) / "assistant-chord-taken-notice.png");
    ASSERT_TRUE(clickOn(pid, notice, std::string("push button"))) << describeControls(pid);
    EXPECT_TRUE(showing(pid, "Alt+Space is taken by another app — pick another shortcut.")) << describeControls(pid);
    savePicture(picturesIn(folder) / "assistant-chord-taken-settings.png");
    tap("w", "Control_L");
    EXPECT_TRUE(gone(pid, "pick another shortcut"));
    EXPECT_EQ(CorvelleAppTests::occurrences(log(), "Corvelle notice: " + notice), 1U) << "said once";

    tap("space", "Alt_L");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_FALSE(controlContaining(pid, composerName)) << "the chord is the other client's";

    const auto ghost = ghostFrame(pid);
    ASSERT_TRUE(ghost);
    tripleClick(*ghost);
    ASSERT_TRUE(showing(pid, composerName)) << describeControls(pid) << log();
    EXPECT_TRUE(showing(pid, "Ask me about your week")) << "a new chat";
    savePicture(picturesIn(folder) / "assistant-overlay-triple-click.png");
    tap("Escape");
    EXPECT_TRUE(gone(pid, composerName));
    other.unregisterChord(*held);
}

TEST_F(EndToEndAssistant, DraftsOfAnEmailAndAMeetingFromARecordingReachTheMailClientAndTheCalendarFromTheirCards)
{
    // The recording the drafts come from, the newest of the library.
    {
        Store::SQLiteStore store(databasePath().string());
        AppCore::Recording recording;
        recording.id = "REC-SYNC";
        recording.kind = AppCore::Recording::Kind::dictation;
        recording.createdAt = recording.updatedAt = Support::Date::now();
        recording.title = "Thursday";
        recording.transcript = "ana@example.com sync 2027-01-07T15:00:00Z";
        store.saveRecording(recording);
    }
    HandlerStandIns handlers(folder);
    ProgramRun app({ "--byok" }, environment, folder / "corvelle.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(chordArmed(app)) << log();
    const auto pictures = picturesIn(folder);
    const auto pid = app.processId();
    const std::string sendEmail = "Send email";
    const std::string button = "push button";

    tap("space", "Alt_L");
    ASSERT_TRUE(showing(pid, composerName)) << describeControls(pid) << log();
    typeText("email ana");
    tap("Return");
    Stored chat;
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            chat = stored();
            return chat.messages.size() == 2;
        },
        std::chrono::seconds(30)))
        << log();
    EXPECT_NE(chat.messages[1].content.find("```email"), std::string::npos) << chat.messages[1].content;
    ASSERT_FALSE(chat.messages[1].sources.empty());
    EXPECT_EQ(chat.messages[1].sources.front().id, "REC-SYNC");

    // The card holds the recipient the model read in the recording, and asks for a look before
    // anything is sent: its button does nothing yet.
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return PlatformTests::findAccessibleControl(pid, sendEmail, button).has_value(); }))
        << describeControls(pid) << log();
    EXPECT_TRUE(showing(pid, "Confirm the recipient")) << describeControls(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    savePicture(pictures / "assistant-email-card.png");
    ASSERT_TRUE(clickOn(pid, sendEmail, button));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(handlers.calls("xdg-email").empty()) << "an unconfirmed recipient is not sent to";

    // The user's own recipients unblock it.
    ASSERT_TRUE(clickOn(pid, "To", std::string("text"))) << describeControls(pid);
    tap("a", "Control_L");
    typeText("ana@example.com, bo@example.com");
    ASSERT_TRUE(gone(pid, "Confirm the recipient")) << describeControls(pid);

    // No mail client answers the first time: the failure is logged and the card offers the
    // button again; the second time the draft reaches the mail client as edited.
    ASSERT_TRUE(clickOn(pid, sendEmail, button));
    ASSERT_TRUE(app.waitForLog("Corvelle assistant: e-mail draft not handed over")) << log();
    EXPECT_EQ(handlers.calls("xdg-email").size(), 1u);
    ASSERT_EQ(handlers.calls("xdg-open").size(), 1u) << "the mailto address is tried with xdg-open too";
    EXPECT_TRUE(handlers.calls("xdg-open")[0].at(0).starts_with("mailto:"));
    ASSERT_TRUE(gone(pid, "Sent via your mail client")) << describeControls(pid);
    std::ofstream(handlers.mailClientReady()) << "";
    ASSERT_TRUE(clickOn(pid, sendEmail, button)) << describeControls(pid);
    ASSERT_TRUE(showing(pid, "Sent via your mail client")) << describeControls(pid) << log();
    const auto mails = handlers.calls("xdg-email");
    ASSERT_EQ(mails.size(), 2u);
    ASSERT_EQ(mails[1].size(), 1u);
    const std::string& uri = mails[1][0];
    EXPECT_TRUE(uri.starts_with("mailto:ana@example.com,bo@example.com?subject=Follow-up&body=")) << uri;
    EXPECT_NE(uri.find("sync"), std::string::npos) << uri;
    savePicture(pictures / "assistant-email-sent.png");

    // A meeting from the same recording, asked for in the same conversation.
    ASSERT_TRUE(clickOn(pid, composerName, std::nullopt)) << describeControls(pid);
    typeText("schedule a sync with ana");
    tap("Return");
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            chat = stored();
            return chat.messages.size() == 4;
        },
        std::chrono::seconds(30)))
        << log();
    EXPECT_NE(chat.messages[3].content.find("```schedule"), std::string::npos) << chat.messages[3].content;
    ASSERT_TRUE(clickOn(pid, "Add to calendar", button)) << describeControls(pid) << log();
    ASSERT_TRUE(showing(pid, "Opened in your calendar")) << describeControls(pid) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    savePicture(pictures / "assistant-event-added.png");

    // The invite the calendar application was handed: the meeting at the recording's time, the
    // recipient it named invited.
    const auto invite = unfolded(readFile(handlers.openedCalendarFile()));
    EXPECT_NE(invite.find("SUMMARY:Sync\r\n"), std::string::npos) << invite;
    EXPECT_NE(invite.find("DTSTART:20270107T150000Z\r\n"), std::string::npos) << invite;
    EXPECT_NE(invite.find("DTEND:20270107T153000Z\r\n"), std::string::npos) << invite;
    EXPECT_NE(invite.find("RSVP=TRUE:mailto:ana@example.com\r\n"), std::string::npos) << invite;
    const auto opened = handlers.calls("xdg-open");
    ASSERT_FALSE(opened.empty());
    EXPECT_TRUE(opened.back().at(0).starts_with("/") && opened.back().at(0).ends_with(".ics")) << opened.back().at(0);
    EXPECT_EQ(stored().conversations.size(), 1u) << "both drafts were asked for in one conversation";
}

} // namespace EndToEndAssistantTests
