// The calls page through the real program on the private desktop, over a library of calls
// stored before the start: the hub's Calls section lists them twenty to a page, a call's card
// opens its page with its recap's tabs, its moment, the transcript and the notes, Copy puts the
// recap and the transcript on the clipboard, and the back control returns to the list.
#include <string>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>

#include <nlohmann/json.hpp>

#include "CorvelleApp/FakeSpeechService.h"
#include "CorvelleApp/Hub/HubProgramFixture.h"
#include "CorvelleApp/TestApplication.h"
#include "GoogleKit/FakeGoogle.h"
#include "Platform/SingleInstance.h"
#include "Support/Base64.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace EndToEndCallsPageTests {

namespace {

namespace GhostX11 = PlatformTests::GhostX11;
using CorvelleAppTests::ProgramRun;

const char* const roadmapSummary = "TL;DR: Launch moves to Friday.\n\nAction items:\n- Ann: book the room\n- Bo: send notes";
const char* const roadmapTranscript = "[00:05] Ann: Let's start.\n[02:05] Bo: The launch moves to Friday.\n[02:40] Ann: Agreed.";

class EndToEndCallsPage : public CorvelleAppTests::HubProgram {
protected:
    // `count` short calls an hour apart, and the newest: a call with a recap, a moment at 02:05
    // and notes the pipeline expanded.
    void fillCalls(int count)
    {
        Store::SQLiteStore store(database().string());
        const auto now = Support::Date::now();
        for (int index = 0; index <= count; ++index) {
            AppCore::Recording recording;
            recording.id = "call-" + std::to_string(index);
            recording.kind = AppCore::Recording::Kind::call;
            recording.title = "Standup " + std::to_string(index);
            recording.transcript = "[00:01] Ann: hello " + std::to_string(index);
            recording.summary = "TL;DR: Standup " + std::to_string(index) + " went fine.";
            recording.durationSeconds = 600;
            recording.createdAt = Support::Date::fromSecondsSince1970(now.secondsSince1970() - 3600.0 * (index + 1));
            recording.updatedAt = recording.createdAt;
            if (index == 0) {
                recording.title = "Roadmap sync";
                recording.summary = roadmapSummary;
                recording.transcript = roadmapTranscript;
                recording.highlights = std::vector<std::int64_t> { 125'000 };
                recording.notes = "launch date\n\n---expanded---\nlaunch date\n\u2192 Bo: The launch moves to Friday.";
            }
            store.saveRecording(recording);
        }
    }

    bool opensTheHub(const ProgramRun& app)
    {
        if (!app.waitForLog("Corvelle DEBUG: SIGUSR1 hub trigger armed") || !app.waitForLog("Corvelle ghost: shown"))
            return false;
        if (::kill(app.processId(), SIGUSR1) != 0)
            return false;
        return PlatformTests::waitUntil([&] { return shows(app, "Room"); }, std::chrono::seconds(30));
    }

    static bool showsButton(const ProgramRun& app, const std::string& name)
    {
        return PlatformTests::findAccessibleControl(app.processId(), name, "push button").has_value();
    }

    // Types `text` key by key into the focused field ("@" with Shift and "2").
    static void typeKeys(const std::string& text)
    {
        for (const char character : text) {
            if (character == '@') {
                PlatformTests::pressKey("Shift_L");
                PlatformTests::pressKey("2");
                PlatformTests::releaseKey("2");
                PlatformTests::releaseKey("Shift_L");
                continue;
            }
            const std::string key = character == '.' ? "period" : std::string(1, character);
            PlatformTests::pressKey(key);
            PlatformTests::releaseKey(key);
        }
    }
    static void tapKey(const char* key)
    {
        PlatformTests::pressKey(key);
        PlatformTests::releaseKey(key);
    }

    CorvelleAppTests::TestApplication application_ { "xcb" };
};

// The desktop's browser for the Google consent, first on the program's PATH: it asks for the
// consent page and follows its redirect to the program's loopback listener.
const char* const consentBrowser = R"(#!/usr/bin/python3
import http.client, sys, urllib.parse
def get(address):
    parts = urllib.parse.urlsplit(address)
    connection = http.client.HTTPConnection(parts.hostname, parts.port, timeout=20)
    connection.request("GET", parts.path + ("?" + parts.query if parts.query else ""))
    response = connection.getresponse()
    response.read()
    return response
location = get(sys.argv[1]).getheader("Location")
if location:
    get(location)
)";

// The program connected to the user's own Google account, every Google address the local fake's.
class EndToEndCallsPageWithGoogle : public EndToEndCallsPage {
protected:
    void SetUp() override
    {
        EndToEndCallsPage::SetUp();
        std::system(grantClear);
        google.start();
        settings = nlohmann::json {
            { "speech.api.baseURL", "http://127.0.0.1:9/v1" },
            { "google.clientID", TestPeers::FakeGoogle::defaultClientID },
            { "google.authorizationEndpoint", google.url("/o/oauth2/v2/auth").string() },
            { "google.tokenEndpoint", google.url("/token").string() },
            { "google.revokeEndpoint", google.url("/revoke").string() },
            { "google.userinfoEndpoint", google.url("/oauth2/v3/userinfo").string() },
            { "google.calendarBaseURL", google.baseURL().string() },
            { "google.peopleBaseURL", google.baseURL().string() }, { "google.gmailBaseURL", google.baseURL().string() },
        }.dump() + "\n";
        const auto bin = folder / "bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "xdg-open") << consentBrowser;
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        environment.push_back("CORVELLE_DEBUG_HOOKS=1");
    }
    void TearDown() override
    {
        google.stop();
        std::system(grantClear);
        EndToEndCallsPage::TearDown();
    }

    // The program, finding the stand-in browser first on its PATH.
    std::unique_ptr<ProgramRun> launchWithBrowser()
    {
        const std::string previous = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        ::setenv("PATH", ((folder / "bin").string() + ":" + previous).c_str(), 1);
        auto app = launch({});
        ::setenv("PATH", previous.c_str(), 1);
        return app;
    }

    static constexpr const char* grantLookup = "secret-tool lookup xdg:schema com.corvelle.Secret service "
                                               "com.corvelle.google account \"$(id -un)\" >/dev/null 2>&1";
    static constexpr const char* grantClear = "secret-tool clear xdg:schema com.corvelle.Secret service "
                                              "com.corvelle.google account \"$(id -un)\" 2>/dev/null";
    TestPeers::FakeGoogle google;
};

// The program with its own speech key in the keyring, the speech service the local fake.
class EndToEndCallsPageWithSpeech : public EndToEndCallsPage {
protected:
    void SetUp() override
    {
        EndToEndCallsPage::SetUp();
        ASSERT_EQ(std::system("printf '%s' test-key | secret-tool store --label='Corvelle speech API key' xdg:schema "
                              "com.corvelle.Secret service com.corvelle.openai account \"$(id -un)\""),
            0);
        speech = std::make_unique<CorvelleAppTests::FakeSpeechService>(
            CorvelleAppTests::FakeSpeechService::Realtime::refused);
        settings = "{\"speech.api.baseURL\": \"http://127.0.0.1:" + std::to_string(speech->port()) + "/v1\"}\n";
    }
    void TearDown() override
    {
        std::system("secret-tool clear xdg:schema com.corvelle.Secret service com.corvelle.openai account "
                    "\"$(id -un)\" 2>/dev/null");
        EndToEndCallsPage::TearDown();
    }

    // Whether a control whose name holds `text` shows now (a label's name may end in a line break).
    static bool showsText(const ProgramRun& app, const std::string& text)
    {
        for (const auto& control : PlatformTests::accessibleControls(
                 app.processId(), [&](const std::string& name) { return name.find(text) != std::string::npos; }))
            if (control.name.find(text) != std::string::npos)
                return true;
        return false;
    }
    // Every control the program shows, for a failure's message.
    static std::string controlsOf(const ProgramRun& app)
    {
        std::string text = "\nthe program's controls:\n";
        for (const auto& control : PlatformTests::accessibleControls(app.processId()))
            text += "  " + control.role + " \"" + control.name + "\" at " + std::to_string(control.x) + ","
                + std::to_string(control.y) + "\n";
        return text;
    }

    std::unique_ptr<CorvelleAppTests::FakeSpeechService> speech;
};

} // namespace

TEST_F(EndToEndCallsPage, ACallIsListedOpensOnItsOwnPageAndCopiesItsRecap)
{
    fillCalls(24);
    const auto app = launch();
    ASSERT_TRUE(opensTheHub(*app)) << log();

    const auto section = waitForControl(*app, "Calls", "push button");
    ASSERT_TRUE(section);
    clickCentre(*section);
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return PlatformTests::findAccessibleControl(app->processId(), "Calls, recapped.", "heading").has_value(); },
        std::chrono::seconds(15)))
        << log();
    // Twenty-five calls: the newest twenty on page 1 of 2, with the record control.
    const auto card = waitForControl(*app, "Roadmap sync", "push button");
    ASSERT_TRUE(card) << log();
    EXPECT_TRUE(showsButton(*app, "Record call"));
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, "Page 1 of 2"); }, std::chrono::seconds(10)));
    EXPECT_TRUE(shows(*app, "10 min"));
    savePicture("calls-page");

    clickCentre(*card);
    ASSERT_TRUE(waitForControl(*app, "Back to calls", "push button")) << log();
    for (const auto* tab : { "TL;DR", "Actions", "Moments", "Transcript", "Notes" })
        EXPECT_TRUE(showsButton(*app, tab)) << tab;
    EXPECT_TRUE(shows(*app, "Roadmap sync"));
    savePicture("call-page");

    const auto moments = waitForControl(*app, "Moments", "push button");
    ASSERT_TRUE(moments);
    clickCentre(*moments);
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, "Moment at 02:05"); }, std::chrono::seconds(10)));
    // The transcript within 30 s of the moment: the line at 02:40 is 35 s away.
    EXPECT_TRUE(shows(*app, "[02:05] Bo: The launch moves to Friday."));
    savePicture("call-page-moments");

    const auto notes = waitForControl(*app, "Notes", "push button");
    ASSERT_TRUE(notes);
    clickCentre(*notes);
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return shows(*app, "\u2192 Bo: The launch moves to Friday."); }, std::chrono::seconds(10)));

    const auto copy = waitForControl(*app, "Copy call recap", "push button");
    ASSERT_TRUE(copy);
    clickCentre(*copy);
    const auto copied = QString::fromUtf8(roadmapSummary) + QStringLiteral("\n\n") + QString::fromUtf8(roadmapTranscript);
    EXPECT_TRUE(CorvelleAppTests::TestApplication::pumpUntil(
        [&] { return QGuiApplication::clipboard()->text() == copied; }))
        << QGuiApplication::clipboard()->text().toStdString();

    const auto back = waitForControl(*app, "Back to calls", "push button");
    ASSERT_TRUE(back);
    clickCentre(*back);
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return showsButton(*app, "Roadmap sync"); }, std::chrono::seconds(10)));
    EXPECT_FALSE(shows(*app, "Back to calls"));
}

TEST_F(EndToEndCallsPageWithGoogle, TheRecapGoesOutThroughGmailAndEachFailureSaysWhatToDo)
{
    fillCalls(2);
    const auto app = launchWithBrowser();
    ASSERT_TRUE(app->waitForLog("Corvelle talk key armed")) << log();
    ASSERT_EQ(Platform::SingleInstance::handOff(
                  folder / "runtime" / "corvelle" / "instance.socket", { "debug google-connect" }),
        Platform::SingleInstance::HandOff::delivered);
    // Connected once the grant is in the keyring.
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return google.count("/token") >= 1 && std::system(grantLookup) == 0; },
        std::chrono::seconds(30)))
        << log();
    ASSERT_TRUE(opensTheHub(*app)) << log();
    const auto section = waitForControl(*app, "Calls", "push button");
    ASSERT_TRUE(section);
    clickCentre(*section);
    const auto card = waitForControl(*app, "Roadmap sync", "push button");
    ASSERT_TRUE(card) << log();
    clickCentre(*card);
    const auto open = waitForControl(*app, "Email recap", "push button");
    ASSERT_TRUE(open) << "Google is connected and the call has a recap" << log();

    struct Attempt {
        std::function<void()> before;
        const char* status;
    };
    const std::vector<Attempt> attempts {
        { [&] { google.failNext(1, 500); }, "Email error: Couldn't send \u2014 try again." },
        { [&] { google.revokeEveryGrant(); }, "Email error: Google is disconnected \u2014 reconnect in Settings." },
    };
    clickCentre(*open);
    const auto entry = waitForControl(*app, "Recipients");
    ASSERT_TRUE(entry) << log();
    clickCentre(*entry);
    typeKeys("ann@example.com");
    tapKey("Return");
    ASSERT_TRUE(waitForControl(*app, "Remove ann@example.com", "push button")) << log();
    savePicture("call-email-recap");
    const auto send = waitForControl(*app, "Send", "push button");
    ASSERT_TRUE(send);
    clickCentre(*send);
    // "Sent." shows for 0.9 s only, shorter than a walk of the accessibility tree on a loaded
    // desktop: the view tests read it; here the message arrives and the sheet closes by itself.
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return google.sentMessages().size() == 1; }, std::chrono::seconds(20)))
        << log();
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !shows(*app, "Remove ann@example.com"); }, std::chrono::seconds(10)))
        << "the sheet closes by itself";
    const auto messages = google.sentMessages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_NE(messages[0].find("ann@example.com"), std::string::npos) << messages[0];
    // The subject and the body as the message carries them, in base64.
    EXPECT_NE(messages[0].find("Subject: =?UTF-8?B?" + Support::base64Encode("Recap \u2014 Roadmap sync") + "?="),
        std::string::npos)
        << messages[0];
    const auto blank = messages[0].find("\n\n") != std::string::npos ? messages[0].find("\n\n") : messages[0].find("\r\n\r\n");
    ASSERT_NE(blank, std::string::npos) << messages[0];
    std::string encoded;
    for (const char character : messages[0].substr(blank))
        if (character != '\n' && character != '\r')
            encoded += character;
    EXPECT_EQ(Support::base64Decode(encoded), std::optional<std::string>(roadmapSummary)) << messages[0];

    for (const auto& attempt : attempts) {
        SCOPED_TRACE(attempt.status);
        attempt.before();
        const auto again = waitForControl(*app, "Email recap", "push button");
        ASSERT_TRUE(again);
        clickCentre(*again);
        const auto field = waitForControl(*app, "Recipients");
        ASSERT_TRUE(field);
        clickCentre(*field);
        typeKeys("bo@example.com");
        tapKey("Return");
        const auto sendAgain = waitForControl(*app, "Send", "push button");
        ASSERT_TRUE(sendAgain);
        clickCentre(*sendAgain);
        EXPECT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, attempt.status); }, std::chrono::seconds(20)))
            << log();
        EXPECT_TRUE(shows(*app, "Remove bo@example.com")) << "the sheet stays open with its recipient";
        const auto cancel = waitForControl(*app, "Cancel", "push button");
        ASSERT_TRUE(cancel);
        clickCentre(*cancel);
        EXPECT_TRUE(PlatformTests::waitUntil([&] { return !shows(*app, "Remove bo@example.com"); }));
    }
    savePicture("call-email-recap-after");
    EXPECT_EQ(google.sentMessages().size(), 1U);
}

// The call re-analysed through another lens: the lens control lists the lenses, "Team sync" asks
// the speech service for a recap with that lens's brief over the call's transcript, and the new
// recap shows on the call's page and is stored with the lens.
TEST_F(EndToEndCallsPageWithSpeech, ACallIsReanalysedThroughAnotherLens)
{
    fillCalls(2);
    const std::string newRecap = "TL;DR: Friday holds, owners agreed.\n\nAction items:\n- Ann: confirm the owners";
    const auto app = launch({ "--byok" });
    ASSERT_TRUE(app->waitForLog("Corvelle talk key armed")) << log();
    ASSERT_TRUE(opensTheHub(*app)) << log();
    const auto section = waitForControl(*app, "Calls", "push button");
    ASSERT_TRUE(section);
    clickCentre(*section);
    const auto card = waitForControl(*app, "Roadmap sync", "push button");
    ASSERT_TRUE(card) << log();
    clickCentre(*card);

    const auto lens = waitForControl(*app, "Analyzed with Standard \u2014 change lens", "push button");
    ASSERT_TRUE(lens) << controlsOf(*app) << log();
    EXPECT_TRUE(showsText(*app, "Launch moves to Friday.")) << controlsOf(*app);
    clickCentre(*lens);
    const auto teamSync = waitForControl(*app, "Team sync");
    ASSERT_TRUE(teamSync) << controlsOf(*app) << log();
    EXPECT_TRUE(shows(*app, "Sales call"));
    EXPECT_TRUE(shows(*app, "Standard"));
    savePicture("call-page-lens-menu");
    const auto chatsBefore = speech->chatBodies().size();
    speech->scriptChats({ newRecap });
    clickCentre(*teamSync);

    std::optional<AppCore::Recording> stored;
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            try {
                Store::SQLiteStore store(database().string());
                stored = store.recording("call-0");
            } catch (const std::exception&) {
                stored.reset();
            }
            return stored && stored->summary == newRecap;
        },
        std::chrono::seconds(30)))
        << log();
    EXPECT_EQ(stored->lensID, "lens_team_sync");
    EXPECT_EQ(stored->transcript, roadmapTranscript) << "a re-analysis keeps the words";
    const auto chats = speech->chatBodies();
    ASSERT_EQ(chats.size(), chatsBefore + 1) << log();
    EXPECT_NE(chats.back().find("Analyze this as a team sync"), std::string::npos) << chats.back();
    EXPECT_NE(chats.back().find("The launch moves to Friday."), std::string::npos) << chats.back();

    // The page follows: the lens's name on the control and the new recap in its tabs.
    EXPECT_TRUE(waitForControl(*app, "Analyzed with Team sync \u2014 change lens", "push button"))
        << controlsOf(*app);
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return showsText(*app, "Friday holds, owners agreed."); },
        std::chrono::seconds(10)))
        << controlsOf(*app);
    EXPECT_FALSE(showsText(*app, "Launch moves to Friday."));
    savePicture("call-page-reanalysed");
}

} // namespace EndToEndCallsPageTests
