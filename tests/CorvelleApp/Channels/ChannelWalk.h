#pragma once

// What the channel walks share: the real program on the private desktop, signed in through its
// own session store against the local fake backend and its realtime peer, the members' own
// clients as their other computers would be, and the lookups of the program's controls through
// its accessibility tree, read in this process the way assistive technology reads it.
//
// A walk may run a second member's own program beside the first on the same desktop, as two
// people's computers would: its own configuration, data, cache, state and runtime folders (the
// instance socket lives in the last), and its own session bus with its own keyring, where its
// session is the one item of the login name as the program stores it, and its own accessibility
// bus hanging off that session bus. The lookups read one program at a time (`readFrom`): the
// first in this process, the second through a small reader process started on its session bus.
//
// The walks run on the desktop that EndToEndDictationTests.cpp starts for every "EndToEnd" suite
// of this test program.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AccountKit/AuthSession.h"
#include "AccountKit/FakeBackend.h"
#include "ChannelsKit/ChannelsClient.h"
#include "CorvelleApp/ProgramRun.h"
#include "Platform/AccessibleControls.h"
#include "Support/CurlHttpTransport.h"
#include "TestSupport/ScratchFolder.h"

namespace ChannelWalks {

// One showing accessible of the program: its centre on the screen and what it allows.
struct Place {
    int x = 0;
    int y = 0;
    bool selected = false;
    bool enabled = false;
    bool editable = false;
    bool checked = false;
    bool focused = false;
};

// Every showing accessible of the program named exactly `name`, in the tree's order.
std::vector<Place> placesNamed(const std::string& name);
// The first of those (the walk ends there); none until one shows.
std::optional<Place> named(const std::string& name);
bool shows(const std::string& name);
bool showsWithin(const std::string& name, std::chrono::milliseconds limit);
bool goneWithin(const std::string& name, std::chrono::milliseconds limit);
// The first showing editable field of that name (a field and its caption may share a name).
std::optional<Place> editableNamed(const std::string& name);

// The program's showing accessibles of those names, read once, for several questions about the
// same moment.
PlatformTests::AccessibleTree shownControls(const std::set<std::string>& names);
// The names of the showing accessibles starting with `prefix`, or holding `part`, top to bottom.
std::vector<std::string> namesStartingWith(const std::string& prefix);
std::vector<std::string> namesHolding(const std::string& part);
// The first name starting with `prefix` once one shows; empty when none does within `limit`.
std::string firstNameWithin(const std::string& prefix, std::chrono::milliseconds limit);

// The text of the showing field of that accessible name, exactly; empty when there is none.
std::string fieldText(const std::string& name);

// Which of several showing accessibles of one name: the first in the tree's order (the sidebar
// before the page, the section rail before its card), the rightmost (the page's "Settings"
// tab rather than the sidebar's, a field rather than its caption above it), or the lowest (the
// settings' "Reports" section rather than the page's tab above it).
enum class Pick { first, rightmost, lowest };

// The accessible of that name, once it stays where it is over two readings; none when it does
// not within `limit`.
std::optional<Place> settled(
    const std::string& name, Pick pick = Pick::first, std::chrono::milliseconds limit = std::chrono::seconds(30));
std::optional<Place> settled(const std::string& name, std::chrono::milliseconds limit);

// Moves the pointer to the place and clicks; false without a place.
bool clickAt(const std::optional<Place>& place);
bool clickNamed(const std::string& name, Pick pick = Pick::first);
// The text field of that name (its placeholder), right of or below a caption of the same text.
std::optional<Place> fieldNamed(const std::string& name);

// Types into the focused window, and presses keys (xdotool's names, several at once).
void typeText(const std::string& text);
void pressKey(const std::string& keys);

// `text` as one shell word, whatever quotes it holds.
std::string shellQuoted(const std::string& text);

// The whole private desktop saved under CORVELLE_TEST_PICTURES (else /tmp) as `name`.
void savePicture(const std::string& name);

class TreeReader;

// Which of a walk's programs: the first member's, on the desktop's session bus and keyring, or a
// second member's beside it (`startSecondSeat`).
enum class Seat { first, second };

// What a walk runs on: a scratch folder for the programs' configuration, data and logs, their
// environments, the fake backend and the program its suite's cases keep. A walk has its own, or
// shares its suite's with the suite's other cases.
struct WalkGround {
    explicit WalkGround(const std::string& scratchName);
    WalkGround(const WalkGround&) = delete;
    WalkGround& operator=(const WalkGround&) = delete;

    // Quits the kept program, stops the backend and the second seat's services, and clears the
    // session store; once.
    void finish();

    TestSupport::ScratchFolder scratch;
    std::filesystem::path folder;
    std::vector<std::string> environment;
    std::filesystem::path secondFolder;
    std::vector<std::string> secondEnvironment;
    std::string secondBus;
    std::string secondServices;
    std::shared_ptr<TreeReader> secondReader;
    std::vector<std::string> logs;
    std::filesystem::path firstLog;
    std::filesystem::path secondLog;
    // Whether each seat's latest program started signed in (else at its sign-in gate).
    bool firstSignedIn = true;
    bool secondSignedIn = true;
    TestPeers::FakeBackend backend;
    std::shared_ptr<Support::CurlHttpTransport> curl = Support::CurlHttpTransport::create();
    // The first seat's program the cases share (`keptProgram`).
    std::unique_ptr<CorvelleAppTests::ProgramRun> program;
    bool started = false;
    bool finished = false;
};

// The fixture of a channel walk: a scratch folder for the program's configuration, data and logs,
// the fake backend (started in SetUp, after `beforeBackendStarts`) and the session store cleared
// before and after. A suite whose cases share one ground (and one program) gives each case the
// suite's, started by the first case's SetUp and finished by the suite's TearDownTestSuite.
class ChannelWalk : public ::testing::Test {
protected:
    explicit ChannelWalk(const std::string& scratchName);
    explicit ChannelWalk(std::shared_ptr<WalkGround> shared);

    void SetUp() override;
    void TearDown() override;
    // Mounts what the walk adds to the backend before it starts listening.
    virtual void beforeBackendStarts() { }

    // The second program's own folders under the scratch folder's "b" (short: its
    // instance socket's path must fit a socket's address), and its own session
    // bus with a keyring of its own (`scripts/test-services start keyring`), stopped at TearDown.
    // Its settings are the first program's, written by `writeSettings` before or after.
    void startSecondSeat();

    // settings.json with the backend and its realtime service (unless `withBackend` is false),
    // the speech service at a port nothing listens on, and `more` over them; for both programs.
    void writeSettings(const nlohmann::json& more = nlohmann::json::object(), bool withBackend = true);

    // A member's own client of the backend, as their other computer would be.
    std::shared_ptr<ChannelsKit::ChannelsClient> clientOf(const AccountKit::AuthSession& session);
    // Signs in through the program's own session store (the next program starts as this user),
    // the second program's in its own keyring, or through a store of the test's own.
    enum class As { theProgram, theSecondProgram, anotherComputer };
    AccountKit::AuthSession signIn(const std::string& email, As as);

    // What a signed-in program's log says once it has started.
    static const std::string signedInReady;

    // Starts the program with its log in `logName` and brings its hub forward with a second
    // start, once the log holds `ready`; none (with the failure reported) when it does not. A
    // program readied by another line is taken to start at its sign-in gate.
    std::unique_ptr<CorvelleAppTests::ProgramRun> startProgram(const std::string& logName,
        const std::string& ready = "Corvelle signed-in surfaces arm: complete=Y", Seat seat = Seat::first);
    // A second start, which hands over to the running program: it shows its hub, and is done
    // bringing it to the front when this returns.
    void bringForward(Seat seat = Seat::first);
    // The program whose tree the lookups read from now on (the first's until told otherwise).
    void readFrom(Seat seat);
    // The program's hub window activated over the other program's, as a task bar does, and its
    // tree read from now on. Unlike `bringForward`, the hub stays on the page it shows.
    void turnTo(const CorvelleAppTests::ProgramRun& app, Seat seat);
    void quit(std::unique_ptr<CorvelleAppTests::ProgramRun> app);

    // The first seat's program the suite's cases share: started (signed in as the session store
    // holds then) by the first case that asks, its hub brought forward, with its sidebar read
    // again, for each later one; none when it did not start. A case that failed quits it, so
    // that the next starts a program of its own in a known state.
    CorvelleAppTests::ProgramRun* keptProgram(
        const std::string& logName, const std::string& ready = "Corvelle signed-in surfaces arm: complete=Y");
    // Signs `email` in for the kept program: through its session store while none runs yet, else
    // through a store of the test's own (the running program is signed in already).
    AccountKit::AuthSession signInForKeptProgram(const std::string& email);
    // The account of `email` on the backend: the one a case before made, else a new one.
    std::string accountOf(const std::string& email);

    // Whether one of the user's sockets has joined `topic`.
    bool joined(const std::string& userID, const std::string& topic);

    // Every log of the programs this walk started, each under its name.
    std::string log() const;

    static const std::string password;

private:
    std::shared_ptr<WalkGround> ground_;
    bool shared_ = false;

protected:
    TestSupport::ScratchFolder& scratch_ = ground_->scratch;
    std::filesystem::path& folder = ground_->folder;
    std::vector<std::string>& environment = ground_->environment;
    // The second program's, once `startSecondSeat` made them: its folder, environment, session
    // bus and the test services' folder of that bus and its keyring.
    std::filesystem::path& secondFolder = ground_->secondFolder;
    std::vector<std::string>& secondEnvironment = ground_->secondEnvironment;
    std::string& secondBus = ground_->secondBus;
    std::string& secondServices = ground_->secondServices;
    std::shared_ptr<TreeReader>& secondReader = ground_->secondReader;
    std::vector<std::string>& logs = ground_->logs;
    // The log of each seat's latest program.
    std::filesystem::path& firstLog_ = ground_->firstLog;
    std::filesystem::path& secondLog_ = ground_->secondLog;
    TestPeers::FakeBackend& backend = ground_->backend;
    std::shared_ptr<Support::CurlHttpTransport>& curl = ground_->curl;
};

} // namespace ChannelWalks
