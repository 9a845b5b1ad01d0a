// The hub's dictionary page through the real program on the private desktop: after the user
// taught it a correction through the dictionary offer, the correction is listed with its heard
// form and the learned badge and applies to a take; removed on the page, the next take types
// what the speech service heard; a word added by hand on the page applies at the next take. Takes go from the talk key
// and the private sound server's virtual microphone through a local speech service into a GTK field.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AppCore/DictionaryEntry.h"
#include "CorvelleApp/FakeSpeechService.h"
#include "CorvelleApp/Hub/HubProgramFixture.h"
#include "Platform/SingleInstance.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace EndToEndDictionaryTests {

namespace {

using CorvelleAppTests::FakeSpeechService;
using CorvelleAppTests::ProgramRun;

// What the speech service hears each take: already clean, so it is typed as the dictionary
// leaves it, with no rewrite in between.
const std::string heardSentence = "Send the update to quorrela by Friday.";

class EndToEndDictionary : public CorvelleAppTests::HubProgram {
protected:
    void SetUp() override
    {
        HubProgram::SetUp();
        ASSERT_EQ(std::system("printf '%s' test-key | secret-tool store --label='Corvelle speech API key' xdg:schema "
                              "com.corvelle.Secret service com.corvelle.openai account \"$(id -un)\""),
            0);
        const auto raw = folder / "speech.wav";
        speech = folder / "speech16.wav";
        // Spoken briskly: each take needs only its words heard, not a slow speaker's seconds.
        ASSERT_EQ(std::system(("espeak-ng -s 230 -w '" + raw.string() + "' 'send the update to quorrela by friday' && sox '"
                      + raw.string() + "' -r 16000 -c 1 '" + speech.string() + "'")
                                  .c_str()),
            0);
        api = std::make_unique<FakeSpeechService>(
            FakeSpeechService::Realtime::speaks, FakeSpeechService::Take { heardSentence, heardSentence });
        settings = "{\"speech.api.baseURL\": \"http://127.0.0.1:" + std::to_string(api->port()) + "/v1\"}\n";
    }

    static int occurrences(const std::string& text, const std::string& piece)
    {
        int count = 0;
        for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) {
            ++count;
        }
        return count;
    }

    // The user holds the talk key and speaks into the microphone; true once the field holds
    // `typed` once more than before.
    bool dictateInto(PlatformTests::TestTextWindow& field, const std::string& typed)
    {
        const int before = occurrences(field.text(), typed);
        PlatformTests::pressKey("Super_R");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_EQ(std::system(("paplay -d micfeed '" + speech.string() + "'").c_str()), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        PlatformTests::releaseKey("Super_R");
        return PlatformTests::waitUntil([&] { return occurrences(field.text(), typed) > before; });
    }

    static void tap(const std::string& key)
    {
        PlatformTests::pressKey(key);
        PlatformTests::releaseKey(key);
    }

    // The learned-correction case: the watch probe types its sentence into the focused field,
    // the user types the right spelling over the misheard name, and Learn in the offer beside
    // the ghost saves the correction. The caret goes back to the end of the field after.
    void learnTheCorrection(const ProgramRun& app, PlatformTests::TestTextWindow& field)
    {
        const std::string sentence = "send the update to quorrela by friday";
        ASSERT_EQ(Platform::SingleInstance::handOff(
                      folder / "runtime" / "corvelle" / "instance.socket", { "debug dictwatch" }),
            Platform::SingleInstance::HandOff::delivered);
        ASSERT_TRUE(app.waitForLog("Corvelle debug.dictwatch outcome=inserted")) << log();
        ASSERT_EQ(field.waitForText(sentence), sentence);
        ASSERT_TRUE(app.waitForLog("Corvelle dictwatch: armed at 0+37 observer=ax")) << log();
        for (int i = 0; i < 10; ++i) {
            tap("Left");
        }
        PlatformTests::pressKey("Shift_L");
        for (int i = 0; i < 8; ++i) {
            tap("Left");
        }
        tap("q");
        PlatformTests::releaseKey("Shift_L");
        for (const char c : std::string("uorella")) {
            tap(std::string(1, c));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const std::string corrected = "send the update to Quorella by friday";
        ASSERT_EQ(field.waitForText(corrected), corrected);
        ASSERT_TRUE(app.waitForLog("Corvelle dictoffer: Learn balloon shown")) << log();
        const auto learn = waitForControl(app, "Learn", "push button");
        ASSERT_TRUE(learn) << log();
        clickCentre(*learn);
        ASSERT_TRUE(PlatformTests::waitUntil([&] { return storedEntries().size() == 1; })) << log();
        ASSERT_TRUE(field.waitUntilFocused());
        tap("End");
    }

    // Opens the hub from the developer's signal and picks the dictionary in the sidebar.
    bool openDictionaryPage(const ProgramRun& app)
    {
        if (::kill(app.processId(), SIGUSR1) != 0) {
            return false;
        }
        const auto row = waitForControl(app, "Dictionary", "push button");
        if (!row) {
            return false;
        }
        clickCentre(*row);
        return PlatformTests::waitUntil(
            [&] {
                return PlatformTests::findAccessibleControl(app.processId(), "Zib's dictionary.", "heading")
                    .has_value();
            },
            std::chrono::seconds(15));
    }

    // Ctrl+W in the active hub hides it; the keyboard goes back to the field.
    bool closeHub(const ProgramRun& app, PlatformTests::TestTextWindow& field)
    {
        PlatformTests::pressKey("Control_L");
        PlatformTests::pressKey("w");
        PlatformTests::releaseKey("w");
        PlatformTests::releaseKey("Control_L");
        return PlatformTests::waitUntil([&] { return !shows(app, "Zib's dictionary."); }, std::chrono::seconds(15))
            && field.waitUntilFocused();
    }

    std::vector<AppCore::DictionaryEntry> storedEntries() const
    {
        try {
            return Store::SQLiteStore(database().string()).dictionaryEntries();
        } catch (const std::exception&) {
            return {};
        }
    }

    std::filesystem::path speech;
    std::unique_ptr<FakeSpeechService> api;
};

} // namespace

TEST_F(EndToEndDictionary, ALearnedCorrectionIsListedAppliesUntilRemovedAndAWordAddedByHandAppliesAtTheNextTake)
{
    environment.push_back("CORVELLE_DEBUG_HOOKS=1");
    PlatformTests::TestTextWindow field(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(field.waitUntilFocused());
    const auto app = launch({ "--byok" });
    ASSERT_TRUE(app->waitForLog("Corvelle talk key armed")) << log();
    ASSERT_TRUE(app->waitForLog("Corvelle DEBUG: SIGUSR1 hub trigger armed")) << log();
    ASSERT_TRUE(field.waitUntilFocused());
    learnTheCorrection(*app, field);
    ASSERT_FALSE(HasFailure());
    const auto learned = storedEntries();
    ASSERT_EQ(learned.size(), 1U);
    EXPECT_EQ(learned.front().source, AppCore::DictionaryEntry::Source::correction);

    ASSERT_TRUE(dictateInto(field, "Send the update to Quorella by Friday.")) << field.text() << log();

    // The page lists the learned word with the form it was heard as and its badge.
    ASSERT_TRUE(openDictionaryPage(*app)) << log();
    EXPECT_TRUE(waitForControl(*app, "Quorella"));
    EXPECT_TRUE(shows(*app, "heard as \u201Cquorrela\u201D"));
    EXPECT_TRUE(shows(*app, "Learned from a correction"));
    EXPECT_TRUE(shows(*app, "Unstar Quorella") || shows(*app, "Star Quorella"));
    savePicture("dictionary-page-learned");

    const auto remove = waitForControl(*app, "Remove Quorella", "push button");
    ASSERT_TRUE(remove);
    clickCentre(*remove);
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return storedEntries().empty(); })) << log();
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        return shows(*app, "Nothing yet \u2014 add a word above, or star one he learns.");
    })) << "the page lists nothing now";
    ASSERT_TRUE(closeHub(*app, field));
    ASSERT_TRUE(dictateInto(field, heardSentence)) << "removed, the correction no longer applies: " << field.text();

    // A word added by hand on the page.
    ASSERT_TRUE(openDictionaryPage(*app)) << log();
    const auto heard = waitForControl(*app, "Heard as (optional)");
    ASSERT_TRUE(heard);
    clickCentre(*heard);
    ASSERT_EQ(std::system("xdotool type --delay 40 'quorrela'"), 0);
    const auto correct = waitForControl(*app, "Correct word");
    ASSERT_TRUE(correct);
    clickCentre(*correct);
    ASSERT_EQ(std::system("xdotool type --delay 40 'Quorelle'"), 0);
    const auto add = waitForControl(*app, "Add word", "push button");
    ASSERT_TRUE(add);
    clickCentre(*add);
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        const auto entries = storedEntries();
        return entries.size() == 1 && entries.front().right == "Quorelle" && entries.front().wrong == "quorrela"
            && entries.front().source == AppCore::DictionaryEntry::Source::manual;
    })) << log();
    EXPECT_TRUE(waitForControl(*app, "Quorelle"));
    EXPECT_FALSE(shows(*app, "Learned from a correction")) << "a word added by hand is not marked learned";
    savePicture("dictionary-page-added-by-hand");
    ASSERT_TRUE(closeHub(*app, field));
    ASSERT_TRUE(dictateInto(field, "Send the update to Quorelle by Friday.")) << field.text() << log();

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}

} // namespace EndToEndDictionaryTests
