#include "Platform/AtspiAccessibilityTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <atspi/atspi.h>

#include "Platform/AccessibilityBusStatus.h"
#include "Platform/AtspiElement.h"
#include "Platform/AtspiThread.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/X11FrontmostApplicationSource.h"

namespace PlatformTests {
namespace {

using DictationCore::AccessibleElement;
using Platform::AtspiAccessibilityTree;
using Platform::AtspiElement;
using Toolkit = TestTextWindow::Toolkit;

// GTK entries say they are single-line, Qt 6.4 line edits do not: a field or an area.
bool isTextRole(const std::optional<std::string>& role)
{
    return role == "AXTextField" || role == "AXTextArea";
}

struct Desktop {
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<Platform::X11FrontmostApplicationSource> frontmost
        = std::make_shared<Platform::X11FrontmostApplicationSource>(mainQueue);
    AtspiAccessibilityTree tree { mainQueue, frontmost };

    // The window's field, once the tree sees it focused (the window registers with the
    // accessibility bus a little after it shows).
    std::shared_ptr<AccessibleElement> focusedField()
    {
        std::shared_ptr<AccessibleElement> field;
        waitUntil(
            [&] {
                field = tree.focusedElement();
                return field != nullptr && isTextRole(field->role());
            },
            std::chrono::seconds(10), [this] { mainQueue->drain(); });
        return field;
    }
};

// A text window of the toolkit under test, focused, and its field as the tree sees it.
class AtspiAccessibilityTreeInsertion : public ::testing::TestWithParam<Toolkit> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.waitUntilFocused());
        field = desktop.focusedField();
        ASSERT_NE(field, nullptr);
        // These cases are about offsets and units, not about a slow peer: a window built with the
        // sanitizers on a machine busy with the other suites can take longer than the program's
        // quarter second to answer, which the insertion suites cover on their own.
        field->setMessagingTimeout(patientSeconds);
    }

    std::shared_ptr<AccessibleElement> focusedForWriting()
    {
        auto focused = desktop.tree.focusedElementForWriting();
        if (focused != nullptr) {
            focused->setMessagingTimeout(patientSeconds);
        }
        return focused;
    }

    static constexpr double patientSeconds = 5.0;

    Desktop desktop;
    TestTextWindow window { GetParam() };
    std::shared_ptr<AccessibleElement> field;
};

TEST_P(AtspiAccessibilityTreeInsertion, InsertsAtTheCaretInTheUnitsTheToolkitUses)
{
    EXPECT_TRUE(field->isValueSettable());
    EXPECT_EQ(field->subrole(), std::nullopt);

    // Characters of one, two, three and four UTF-8 bytes (the last one two UTF-16 units), so a
    // wrong unit shows as a cut or misplaced text.
    ASSERT_TRUE(field->setSelectedText("héllo ß"));
    ASSERT_EQ(window.waitForText("héllo ß"), "héllo ß");
    ASSERT_TRUE(field->setSelectedText(" ö 😀 €"));
    ASSERT_EQ(window.waitForText("héllo ß ö 😀 €"), "héllo ß ö 😀 €");
    ASSERT_TRUE(field->setSelectedText("!"));
    const std::string expected = "héllo ß ö 😀 €!";
    EXPECT_EQ(window.waitForText(expected), expected);

    EXPECT_EQ(field->value(), expected);
    EXPECT_EQ(field->characterCount(), 14U);
    EXPECT_EQ(field->selectedRange(), (AccessibleElement::Range { 14, 0 }));
}

TEST_P(AtspiAccessibilityTreeInsertion, ReplacesTheWholeValue)
{

    ASSERT_TRUE(field->setSelectedText("first"));
    ASSERT_EQ(window.waitForText("first"), "first");
    ASSERT_TRUE(field->setValue("zweite Straße 😀"));
    EXPECT_EQ(window.waitForText("zweite Straße 😀"), "zweite Straße 😀");
}

TEST_P(AtspiAccessibilityTreeInsertion, ReplacesTheUsersSelectionAndReportsTheValueBeforeAndAfter)
{
    ASSERT_TRUE(field->setSelectedText("hé 😀 world"));
    ASSERT_EQ(window.waitForText("hé 😀 world"), "hé 😀 world");

    // The user selects the last word with the keyboard.
    pressKey("Shift_L");
    for (int i = 0; i < 5; ++i) {
        pressKey("Left");
        releaseKey("Left");
    }
    releaseKey("Shift_L");
    ASSERT_TRUE(waitUntil([&] { return field->selectedRange() == AccessibleElement::Range { 5, 5 }; }));

    const auto write = field->writeSelectedText("there ✓");
    EXPECT_EQ(write.before, "hé 😀 world");
    EXPECT_TRUE(write.accepted);
    EXPECT_EQ(write.after, "hé 😀 there ✓");
    EXPECT_EQ(window.waitForText("hé 😀 there ✓"), "hé 😀 there ✓");
}

TEST_P(AtspiAccessibilityTreeInsertion, AFocusReadForWritingAnswersTheReadsRightAfterItButNeverWithAStaleValue)
{
    ASSERT_TRUE(field->setSelectedText("one"));
    ASSERT_EQ(window.waitForText("one"), "one");

    auto focused = focusedForWriting();
    ASSERT_NE(focused, nullptr);
    ASSERT_TRUE(focused->isSameElement(*field));
    const auto attributes = focused->attributes();
    EXPECT_EQ(attributes.role, focused->role());
    EXPECT_EQ(attributes.subrole, std::nullopt);
    EXPECT_TRUE(attributes.settable);
    auto write = focused->writeSelectedText(" two");
    EXPECT_EQ(write.before, "one");
    EXPECT_EQ(write.after, "one two");

    // The element's own write of the whole value, and the user moving the caret, come between:
    // the next write reads again.
    focused = focusedForWriting();
    ASSERT_TRUE(focused->setValue("three"));
    ASSERT_EQ(window.waitForText("three"), "three");
    pressKey("End");
    releaseKey("End");
    ASSERT_TRUE(waitUntil([&] { return field->selectedRange() == AccessibleElement::Range { 5, 0 }; }));
    write = focused->writeSelectedText("!");
    EXPECT_EQ(write.before, "three");
    EXPECT_EQ(write.after, "three!");
    ASSERT_EQ(window.waitForText("three!"), "three!");

    // The user types after the focus read, and the write comes later than a focus read stays
    // fresh: it reads again and inserts after the typed letter.
    focused = focusedForWriting();
    pressKey("x");
    releaseKey("x");
    ASSERT_EQ(window.waitForText("three!x"), "three!x");
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    write = focused->writeSelectedText("?");
    EXPECT_EQ(write.before, "three!x");
    EXPECT_EQ(write.after, "three!x?");
    EXPECT_EQ(window.waitForText("three!x?"), "three!x?");
}

TEST_P(AtspiAccessibilityTreeInsertion, TellsAboutChangesOfAWatchedValueUntilTheWatchEnds)
{
    const auto drain = [&] { desktop.mainQueue->drain(); };

    int changes = 0;
    auto watch = desktop.tree.observeValue(field, [&] { ++changes; });
    // The application learns that someone listens a moment after the watch begins.
    std::string typed;
    for (int attempt = 0; attempt < 20 && changes == 0; ++attempt) {
        ASSERT_TRUE(field->setSelectedText("a"));
        typed += "a";
        waitUntil([&] { return changes > 0; }, std::chrono::milliseconds(250), drain);
    }
    EXPECT_GT(changes, 0);
    ASSERT_EQ(window.waitForText(typed), typed);

    watch.cancel();
    waitUntil([] { return false; }, std::chrono::milliseconds(100), drain);
    const int seen = changes;
    ASSERT_TRUE(field->setSelectedText("b"));
    ASSERT_EQ(window.waitForText(typed + "b"), typed + "b");
    waitUntil([] { return false; }, std::chrono::milliseconds(300), drain);
    EXPECT_EQ(changes, seen);
}

INSTANTIATE_TEST_SUITE_P(Toolkits, AtspiAccessibilityTreeInsertion, ::testing::Values(Toolkit::gtk, Toolkit::qt),
    [](const auto& info) { return info.param == Toolkit::gtk ? "Gtk" : "Qt"; });

TEST(AtspiAccessibilityTree, IsTrustedWhileTheAccessibilityBusIsEnabled)
{
    Desktop desktop;
    EXPECT_TRUE(desktop.tree.isTrusted());
}

TEST(AtspiAccessibilityTree, FollowsTheFocusToTheActiveWindowsProcessAndWalksUpToItsWindow)
{
    Desktop desktop;
    std::vector<std::shared_ptr<AccessibleElement>> announced;
    auto subscription = desktop.tree.observeFocus([&](const auto& element) { announced.push_back(element); });

    TestTextWindow gtk(Toolkit::gtk);
    ASSERT_TRUE(gtk.waitUntilFocused());
    const auto gtkField = desktop.focusedField();
    ASSERT_NE(gtkField, nullptr);

    TestTextWindow qt(Toolkit::qt);
    ASSERT_TRUE(qt.waitUntilFocused());
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto now = desktop.tree.focusedElement();
            return now != nullptr && !now->isSameElement(*gtkField) && isTextRole(now->role());
        },
        std::chrono::seconds(10), [&] { desktop.mainQueue->drain(); }));
    EXPECT_TRUE(
        waitUntil([&] { return !announced.empty(); }, std::chrono::seconds(5), [&] { desktop.mainQueue->drain(); }));

    // The field's ancestors end at the application (the Qt line edit is its own window).
    auto element = desktop.tree.focusedElement();
    std::vector<std::string> roles;
    for (int depth = 0; element != nullptr && depth < 20; ++depth) {
        roles.push_back(element->role().value_or("?"));
        element = element->parent();
    }
    ASSERT_FALSE(roles.empty());
    EXPECT_EQ(roles.back(), "AXApplication");
}

// A suite of its own, so that its process starts the AT-SPI thread here: the program starts
// it on a worker before its first tree exists, and two starts may race.
TEST(AtspiThreadStartedEarly, ATreeMadeAfterTheThreadWasStartedFromTwoThreadsAtOnceHearsTheFocus)
{
    std::thread first([] { AtspiAccessibilityTree::startThread(); });
    std::thread second([] { AtspiAccessibilityTree::startThread(); });
    first.join();
    second.join();

    Desktop desktop;
    EXPECT_TRUE(desktop.tree.isTrusted());
    std::vector<std::shared_ptr<AccessibleElement>> announced;
    auto subscription = desktop.tree.observeFocus([&](const auto& element) { announced.push_back(element); });
    TestTextWindow gtk(Toolkit::gtk);
    ASSERT_TRUE(gtk.waitUntilFocused());
    const auto field = desktop.focusedField();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(
        waitUntil([&] { return !announced.empty(); }, std::chrono::seconds(5), [&] { desktop.mainQueue->drain(); }));
}

TEST(AtspiAccessibilityTree, ForgetsTheFocusedFieldOfAnApplicationThatClosed)
{
    Desktop desktop;
    std::optional<TestTextWindow> gtk(std::in_place, Toolkit::gtk);
    ASSERT_TRUE(gtk->waitUntilFocused());
    const auto field = desktop.focusedField();
    ASSERT_NE(field, nullptr);
    const pid_t closed = gtk->processId();
    EXPECT_EQ(field->processId(), closed);
    EXPECT_TRUE(field->attributes().singleLine) << "a GTK entry holds one line";

    gtk.reset();
    const auto now = desktop.tree.focusedElement();
    EXPECT_TRUE(now == nullptr || now->processId() != closed);
    EXPECT_TRUE(now == nullptr || !now->isSameElement(*field));
}

TEST(AtspiElement, KeepsAnElementThroughAnUnansweredReadOnlyWhileItsLiveProcessOwnsTheActiveWindow)
{
    using Bits = AtspiElement::StateBits;
    const Bits focused = (Bits { 1 } << ATSPI_STATE_FOCUSED) | (Bits { 1 } << ATSPI_STATE_SHOWING);
    const Bits unfocused = Bits { 1 } << ATSPI_STATE_SHOWING;
    const Bits defunct = Bits { 1 } << ATSPI_STATE_DEFUNCT;
    struct Case {
        const char* name;
        std::optional<Bits> states;
        std::optional<pid_t> process;
        std::optional<pid_t> active;
        bool alive;
        bool kept;
    } cases[] = {
        { "answered focused, in the active process", focused, 10, 10, true, true },
        { "answered focused, another process in front", focused, 10, 20, true, false },
        { "answered, no longer focused", unfocused, 10, 10, true, false },
        { "defunct", defunct, 10, 10, true, false },
        { "unanswered, its live process in front (busy with the keys)", std::nullopt, 10, 10, true, true },
        { "unanswered, answered with no states at all", Bits { 0 }, 10, 10, true, true },
        { "unanswered, its process has gone", std::nullopt, 10, 10, false, false },
        { "unanswered, another process in front", std::nullopt, 10, 20, true, false },
        { "unanswered, the active window's process unknown", std::nullopt, 10, std::nullopt, true, false },
        { "unanswered, its own process unknown", std::nullopt, std::nullopt, 10, true, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AtspiElement::stillFocused(c.states, c.process, c.active, c.alive), c.kept) << c.name;
    }
}

TEST(AtspiElement, TellsARunningProcessFromOneThatExited)
{
    EXPECT_TRUE(AtspiElement::isProcessAlive(::getpid()));
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    // Exited but not reaped yet: a zombie is no running application.
    ASSERT_TRUE(waitUntil([&] { return !AtspiElement::isProcessAlive(child); }, std::chrono::seconds(5)));
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_FALSE(AtspiElement::isProcessAlive(child));
    EXPECT_FALSE(AtspiElement::isProcessAlive(0));
}

// The method calls of some members on the accessibility bus, seen by a monitor of the bus from
// its start (dbus-monitor, one match rule per member).
class BusCalls {
public:
    explicit BusCalls(std::vector<std::string> members)
        : members_(std::move(members))
    {
        const auto address = Platform::AccessibilityBusStatus::address(std::chrono::seconds(2));
        if (!address) {
            return;
        }
        const std::string output = folder_.path() / "monitor";
        std::vector<std::string> arguments { "dbus-monitor", "--address", *address };
        for (const auto& member : members_) {
            arguments.push_back("type='method_call',member='" + member + "'");
        }
        std::vector<char*> argv;
        for (auto& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (::posix_spawnp(&pid_, "dbus-monitor", &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // The monitor names itself on the bus once it sees everything.
        ready_ = pid_ > 0 && waitUntil([&] { return read().find("NameAcquired") != std::string::npos; });
    }
    ~BusCalls()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    BusCalls(const BusCalls&) = delete;
    BusCalls& operator=(const BusCalls&) = delete;

    bool ready() const { return ready_; }
    // How many calls of the member the monitor has seen.
    std::size_t count(const std::string& member) const
    {
        const auto text = read();
        const auto mark = "member=" + member + "\n";
        std::size_t calls = 0;
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
            ++calls;
        }
        return calls;
    }
    // The header lines of every call seen, one a line, for a failure's message.
    std::string calls() const
    {
        std::istringstream text(read());
        std::string seen;
        for (std::string line; std::getline(text, line);) {
            if (line.rfind("method call ", 0) == 0) {
                seen += line + "\n";
            }
        }
        return seen;
    }

private:
    std::string read() const
    {
        std::ifstream file(folder_.path() / "monitor");
        return { std::istreambuf_iterator<char>(file), {} };
    }

    std::vector<std::string> members_;
    TestSupport::ScratchFolder folder_ { "bus-calls", "/tmp" };
    pid_t pid_ = -1;
    bool ready_ = false;
};

// The key presses applications hand to the accessibility registry: a GTK application asks the
// registry about each key it gets, and waits for the answer, as soon as any client of the bus
// listens for events or has asked for its own bus.
constexpr const char* registryKeyCall = "NotifyListenersSync";

// Types `keys` (letters) into the focused window through XTest; the window's text afterwards.
std::string typeInto(const TestTextWindow& window, const std::string& keys, const std::string& expected)
{
    for (const char key : keys) {
        pressKey(std::string(1, key));
        releaseKey(std::string(1, key));
    }
    return window.waitForText(expected);
}

// A call on the accessibility bus through gdbus, its output ("no accessibility bus" when there is
// none).
std::string callAccessibilityBus(const std::string& call)
{
    const auto address = Platform::AccessibilityBusStatus::address(std::chrono::seconds(2));
    if (!address) {
        return "no accessibility bus";
    }
    std::string output;
    if (FILE* pipe = ::popen(("gdbus call --address '" + *address + "' " + call + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, n);
        }
        ::pclose(pipe);
    }
    return output;
}

// The event listeners the registry knows of, as it lists them: "[]" when none, else its answer
// ("([(':1.7', 'Object:StateChanged:Focused'), ...],)").
std::string registeredEvents()
{
    const auto output = callAccessibilityBus(
        "-d org.a11y.atspi.Registry -o /org/a11y/atspi/registry -m org.a11y.atspi.Registry.GetRegisteredEvents");
    return output.find("@a(ss) []") != std::string::npos ? "[]" : output;
}

bool isOnTheBus(const std::string& busName)
{
    return callAccessibilityBus(
               "-d org.freedesktop.DBus -o /org/freedesktop/DBus -m org.freedesktop.DBus.NameHasOwner '" + busName
               + "'")
               .find("(true,)")
        != std::string::npos;
}

// A suite of its own: its process is the only client of the bus that could listen, from its start.
// Any listener at all makes every GTK application on the desktop report to the bus, and only the
// listener's leaving the bus ends that.
TEST(AtspiEventListening, ListensOnlyWhileSomethingWatchesAndThenLeavesTheBus)
{
    Desktop desktop;
    TestTextWindow gtk(Toolkit::gtk);
    ASSERT_TRUE(gtk.waitUntilFocused());
    const auto listening = [] {
        return Platform::AtspiThread::shared().call([] { return Platform::AtspiThread::shared().listensForEvents(); });
    };
    {
        SCOPED_TRACE("before any lookup, an application having come onto the bus");
        BusCalls calls({ registryKeyCall });
        ASSERT_TRUE(calls.ready());
        ASSERT_EQ(typeInto(gtk, "xy", "xy"), "xy");
        EXPECT_EQ(calls.count(registryKeyCall), 0u) << "the window asks the registry about each key";
    }
    // The lookups a take makes, the focus found by searching.
    const auto field = desktop.focusedField();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(desktop.tree.focusedElementForWriting(), nullptr);
    EXPECT_FALSE(listening());
    EXPECT_EQ(registeredEvents(), "[]") << "a listener stays registered while nothing is watched";

    std::string listener;
    {
        SCOPED_TRACE("while the value and the focus are watched");
        int changes = 0;
        auto value = desktop.tree.observeValue(field, [&] { ++changes; });
        auto focus = desktop.tree.observeFocus([](const auto&) {});
        EXPECT_TRUE(listening());
        const auto events = registeredEvents();
        EXPECT_NE(events.find("Object:StateChanged:Focused"), std::string::npos) << events;
        EXPECT_NE(events.find("Object:TextChanged"), std::string::npos) << events;
        if (const auto quote = events.find("(':"); quote != std::string::npos) {
            listener = events.substr(quote + 2, events.find('\'', quote + 2) - quote - 2);
        }
        ASSERT_FALSE(listener.empty()) << events;
        EXPECT_TRUE(isOnTheBus(listener));
        {
            // Meanwhile the window does ask the registry (so the monitor would have seen it above).
            BusCalls calls({ registryKeyCall });
            ASSERT_TRUE(calls.ready());
            const auto before = gtk.text();
            ASSERT_EQ(typeInto(gtk, "z", before + "z"), before + "z");
            EXPECT_TRUE(waitUntil([&] { return calls.count(registryKeyCall) > 0; }, std::chrono::seconds(5)));
        }
        // The events still come: a change of the watched value is heard.
        for (int attempt = 0; attempt < 20 && changes == 0; ++attempt) {
            ASSERT_TRUE(field->setSelectedText("a"));
            waitUntil([&] { return changes > 0; }, std::chrono::milliseconds(250), [&] { desktop.mainQueue->drain(); });
        }
        EXPECT_GT(changes, 0);

        focus.cancel();
        EXPECT_TRUE(waitUntil([] { return registeredEvents().find("Focused") == std::string::npos; }));
        EXPECT_TRUE(listening()) << "the value is still watched";
        EXPECT_TRUE(isOnTheBus(listener));
        value.cancel();
    }
    SCOPED_TRACE("after the watches ended");
    EXPECT_TRUE(waitUntil([&] { return !listening(); }, std::chrono::seconds(5)));
    // The registry hears of each listener's end over the bus, after the listener stopped.
    EXPECT_TRUE(waitUntil([] { return registeredEvents() == "[]"; }, std::chrono::seconds(5))) << registeredEvents();
    EXPECT_TRUE(waitUntil([&] { return !isOnTheBus(listener); }, std::chrono::seconds(5)))
        << "the listening connection stays on the bus";
    // Lookups go on without it.
    EXPECT_NE(desktop.tree.focusedElement(), nullptr);
    EXPECT_EQ(registeredEvents(), "[]");
}

TEST(AtspiEventListening, AValueWatchThatCannotListenSaysSoAndTheNextOneListens)
{
    Desktop desktop;
    TestTextWindow gtk(Toolkit::gtk);
    ASSERT_TRUE(gtk.waitUntilFocused());
    const auto field = desktop.focusedField();
    ASSERT_NE(field, nullptr);

    // The event connection cannot reach the bus: the watch is not taken, so that its caller
    // watches the value its own way instead of waiting for news that never come.
    ::setenv("AT_SPI_BUS_ADDRESS", "unix:path=/nonexistent/corvelle-bus", 1);
    auto unreachable = desktop.tree.observeValue(field, [] {});
    ::unsetenv("AT_SPI_BUS_ADDRESS");
    EXPECT_FALSE(unreachable.isActive());
    EXPECT_EQ(registeredEvents(), "[]");

    int changes = 0;
    auto watch = desktop.tree.observeValue(field, [&] { ++changes; });
    ASSERT_TRUE(watch.isActive());
    for (int attempt = 0; attempt < 20 && changes == 0; ++attempt) {
        ASSERT_TRUE(field->setSelectedText("a"));
        waitUntil([&] { return changes > 0; }, std::chrono::milliseconds(250), [&] { desktop.mainQueue->drain(); });
    }
    EXPECT_GT(changes, 0);
}

// The first lookup of a process whose tree heard no focus event: the window took the focus before
// the process started, as the window a user works in when the program starts. Run in a child of
// this test (a process of its own, so its AT-SPI thread starts after the focus moved), which
// prints what its one lookup found: "role=<role> process=<pid> settable=<y|n>", or "none".
constexpr const char* freshLookupVariable = "CORVELLE_FRESH_LOOKUP";

class FreshProcessLookup : public ::testing::Test {
public:
    void TestBody() override
    {
        Desktop desktop;
        const auto focused = desktop.tree.focusedElement();
        if (focused == nullptr) {
            std::printf("lookup: none\n");
            return;
        }
        const auto attributes = focused->attributes();
        std::printf("lookup: role=%s process=%d settable=%s\n", attributes.role.value_or("nil").c_str(),
            static_cast<int>(focused->processId().value_or(0)), attributes.settable ? "y" : "n");
    }
};

// Only the child has the lookup among its tests.
[[maybe_unused]] const bool freshLookupRegistered = [] {
    if (std::getenv(freshLookupVariable) != nullptr) {
        ::testing::RegisterTest("FreshProcessLookup", "LooksUpTheFocusOnce", nullptr, nullptr, __FILE__, __LINE__,
            []() -> ::testing::Test* { return new FreshProcessLookup; });
    }
    return true;
}();

std::string lookUpInAFreshProcess()
{
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string command
        = std::string(freshLookupVariable) + "=1 '" + self.string() + "' --gtest_filter=FreshProcessLookup.* 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, n);
        }
        ::pclose(pipe);
    }
    const auto at = output.find("lookup: ");
    if (at == std::string::npos) {
        return "no answer; the child said:\n" + output;
    }
    return output.substr(at + 8, output.find('\n', at) - at - 8);
}

TEST(AtspiAccessibilityTree, FindsTheFocusOfACrowdedWindowFocusedBeforeItsProcessStarted)
{
    // Hundreds of buttons before the focused widget: a walk of the window from its top, element by
    // element, gives up before it reaches the focus.
    struct Case {
        const char* name;
        bool buttonFocused;
        std::string role;
        const char* settable;
    } cases[] = {
        { "the entry has the focus", false, "AXTextField", "y" },
        { "a button has the focus", true, "AXButton", "n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("CORVELLE_TEXT_WINDOW_CROWD", "450", 1);
        if (c.buttonFocused) {
            ::setenv("CORVELLE_TEXT_WINDOW_FOCUS_BUTTON", "1", 1);
        }
        TestTextWindow window(Toolkit::gtk, "org.corvelle.CrowdedWindow");
        ::unsetenv("CORVELLE_TEXT_WINDOW_CROWD");
        ::unsetenv("CORVELLE_TEXT_WINDOW_FOCUS_BUTTON");
        ASSERT_TRUE(window.waitUntilFocused());
        // A busy window may name its focus a moment after the window manager gave it the keyboard,
        // as the inserter's own lookup allows for: a fresh process asks again while it answers
        // none. A walk that gives up before the focus answers none every time.
        std::string answer = lookUpInAFreshProcess();
        for (int attempt = 0; answer == "none" && attempt < 4; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            answer = lookUpInAFreshProcess();
        }
        EXPECT_EQ(
            answer, "role=" + c.role + " process=" + std::to_string(window.processId()) + " settable=" + c.settable);
    }
}

// A suite of its own, so that no other client of the accessibility bus runs in its process. A
// client makes every GTK application hand each key press to the registry, and wait for its
// answer, by asking an application for its own bus or for its cache of objects, or by registering
// an event or a device listener: the tree's reads and writes do none of that.
TEST(AtspiQuietClient, ReadsAndWritesAGtkFieldWithoutMakingTheWindowReportItsKeys)
{
    Desktop desktop;
    TestTextWindow gtk(Toolkit::gtk);
    ASSERT_TRUE(gtk.waitUntilFocused());
    const std::vector<std::string> clientCalls { "GetApplicationBusAddress", "GetItems", "RegisterEvent",
        "RegisterKeystrokeListener", "RegisterDeviceEventListener" };
    auto watched = clientCalls;
    watched.push_back(registryKeyCall);
    BusCalls calls(watched);
    ASSERT_TRUE(calls.ready());

    // What a take into the field asks: the focus found by searching, its attributes, value,
    // selection, length and a range of it, the focus checked again for a write, the write with
    // its reads, the element's process and the tree around it.
    const auto field = desktop.focusedField();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->attributes().settable);
    ASSERT_TRUE(field->setSelectedText("quiet"));
    ASSERT_EQ(gtk.waitForText("quiet"), "quiet");
    EXPECT_EQ(field->value(), "quiet");
    EXPECT_EQ(field->selectedRange(), (AccessibleElement::Range { 5, 0 }));
    EXPECT_EQ(field->characterCount(), 5U);
    EXPECT_EQ(field->text(1, 3), "uie");
    const auto focused = desktop.tree.focusedElementForWriting();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(focused->isSameElement(*field));
    const auto write = focused->writeSelectedText(" keys");
    EXPECT_EQ(write.before, "quiet");
    EXPECT_EQ(write.after, "quiet keys");
    EXPECT_EQ(focused->processId(), gtk.processId());
    EXPECT_TRUE(desktop.tree.exposesApplication(gtk.processId()));
    // A GTK application names the desktop as its root's parent.
    std::vector<std::string> roles;
    std::shared_ptr<AccessibleElement> application;
    for (auto element = field; element != nullptr && roles.size() < 20; element = element->parent()) {
        roles.push_back(element->role().value_or("?"));
        if (roles.back() == "AXApplication") {
            application = element;
        }
    }
    ASSERT_GE(roles.size(), 3U);
    EXPECT_EQ(roles.back(), "AXDesktopFrame");
    EXPECT_EQ(roles[roles.size() - 2], "AXApplication");
    ASSERT_NE(application, nullptr);
    EXPECT_FALSE(application->children().empty());

    // Keys typed into the window afterwards are its own business.
    ASSERT_EQ(typeInto(gtk, "ab", "quiet keysab"), "quiet keysab");
    EXPECT_EQ(calls.count(registryKeyCall), 0U) << calls.calls();
    for (const auto& member : clientCalls) {
        EXPECT_EQ(calls.count(member), 0U) << member << " was called:\n" << calls.calls();
    }

    // The monitor does see such a call when a client makes one.
    const auto* element = dynamic_cast<const AtspiElement*>(field.get());
    ASSERT_NE(element, nullptr);
    callAccessibilityBus("-d '" + element->reference().busName
        + "' -o /org/a11y/atspi/accessible/root -m org.a11y.atspi.Application.GetApplicationBusAddress");
    EXPECT_TRUE(waitUntil([&] { return calls.count("GetApplicationBusAddress") == 1; }, std::chrono::seconds(5)))
        << calls.calls();
}

TEST(AtspiRoles, NumbersAndNamesRolesAndStatesAsTheAccessibilityLibraryDoes)
{
    for (std::uint32_t role = 0; role < ATSPI_ROLE_LAST_DEFINED; ++role) {
        gchar* name = atspi_role_get_name(static_cast<AtspiRole>(role));
        EXPECT_EQ(Platform::atspiRoleName(role), name != nullptr ? name : "") << "role " << role;
        g_free(name);
    }
    EXPECT_EQ(Platform::atspiRoleName(ATSPI_ROLE_LAST_DEFINED + 7), "unknown");

    using Role = Platform::AtspiRole;
    const std::pair<Role, AtspiRole> roles[] = {
        { Role::comboBox, ATSPI_ROLE_COMBO_BOX },
        { Role::filler, ATSPI_ROLE_FILLER },
        { Role::frame, ATSPI_ROLE_FRAME },
        { Role::internalFrame, ATSPI_ROLE_INTERNAL_FRAME },
        { Role::layeredPane, ATSPI_ROLE_LAYERED_PANE },
        { Role::panel, ATSPI_ROLE_PANEL },
        { Role::passwordText, ATSPI_ROLE_PASSWORD_TEXT },
        { Role::pushButton, ATSPI_ROLE_PUSH_BUTTON },
        { Role::rootPane, ATSPI_ROLE_ROOT_PANE },
        { Role::scrollPane, ATSPI_ROLE_SCROLL_PANE },
        { Role::spinButton, ATSPI_ROLE_SPIN_BUTTON },
        { Role::splitPane, ATSPI_ROLE_SPLIT_PANE },
        { Role::terminal, ATSPI_ROLE_TERMINAL },
        { Role::text, ATSPI_ROLE_TEXT },
        { Role::window, ATSPI_ROLE_WINDOW },
        { Role::paragraph, ATSPI_ROLE_PARAGRAPH },
        { Role::application, ATSPI_ROLE_APPLICATION },
        { Role::entry, ATSPI_ROLE_ENTRY },
        { Role::section, ATSPI_ROLE_SECTION },
        { Role::documentWeb, ATSPI_ROLE_DOCUMENT_WEB },
    };
    for (const auto& [ours, library] : roles) {
        EXPECT_EQ(static_cast<std::uint32_t>(ours), static_cast<std::uint32_t>(library))
            << Platform::atspiRoleName(static_cast<std::uint32_t>(library));
    }
    using State = Platform::AtspiState;
    const std::pair<State, AtspiStateType> states[] = {
        { State::active, ATSPI_STATE_ACTIVE },
        { State::defunct, ATSPI_STATE_DEFUNCT },
        { State::editable, ATSPI_STATE_EDITABLE },
        { State::focused, ATSPI_STATE_FOCUSED },
        { State::multiLine, ATSPI_STATE_MULTI_LINE },
        { State::showing, ATSPI_STATE_SHOWING },
        { State::singleLine, ATSPI_STATE_SINGLE_LINE },
    };
    for (const auto& [ours, library] : states) {
        EXPECT_EQ(static_cast<unsigned>(ours), static_cast<unsigned>(library)) << "state " << library;
    }
}

TEST(AtspiReference, TakesOnlyAValidBusNameAndPathThatNameAnObject)
{
    struct Case {
        const char* name;
        const char* busName;
        const char* path;
        bool taken;
    } cases[] = {
        { "a unique name", ":1.42", "/org/a11y/atspi/accessible/7", true },
        { "a well-known name", "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", true },
        { "the null object", ":1.42", "/org/a11y/atspi/null", false },
        { "an empty bus name", "", "/org/a11y/atspi/accessible/7", false },
        { "a bus name that is not one", "not a name", "/org/a11y/atspi/accessible/7", false },
        { "a bus name with an empty element", ":1..2", "/org/a11y/atspi/accessible/7", false },
        { "a path without its slash", ":1.42", "org/a11y", false },
        { "a path ending in a slash", ":1.42", "/org/a11y/", false },
        { "a path with a dot", ":1.42", "/org/a11y/../x", false },
        { "no bus name", nullptr, "/org/a11y/atspi/accessible/7", false },
        { "no path", ":1.42", nullptr, false },
    };
    for (const auto& c : cases) {
        const auto reference = Platform::AtspiReference::checked(c.busName, c.path);
        EXPECT_EQ(reference.has_value(), c.taken) << c.name;
        if (reference) {
            EXPECT_EQ(reference->busName, c.busName) << c.name;
            EXPECT_EQ(reference->path, c.path) << c.name;
            EXPECT_EQ(reference->key(), std::string(c.busName) + "\n" + c.path) << c.name;
        }
    }
}

} // namespace
} // namespace PlatformTests
