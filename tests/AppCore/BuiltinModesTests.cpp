#include "AppCore/BuiltinModes.h"
#include "AppCore/KnownApplications.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using AppCore::KnownApplication;
using AppCore::Mode;
using AppCore::ModeWeight;
namespace BuiltinModes = AppCore::BuiltinModes;
namespace KnownApplications = AppCore::KnownApplications;

TEST(BuiltinModes, ListsTheEightModesInOrderWithTheirNamesAndWeights)
{
    struct Expected {
        std::string id;
        std::string name;
        ModeWeight weight;
    };
    const std::vector<Expected> expected {
        { "builtin.instant", "Verbatim", ModeWeight::raw },
        { "builtin.cleanup", "Clean-up", ModeWeight::light },
        { "builtin.email", "Email", ModeWeight::light },
        { "builtin.slack", "Slack / Message", ModeWeight::light },
        { "builtin.commit", "Commit message", ModeWeight::light },
        { "builtin.prompt", "Prompt for AI", ModeWeight::heavy },
        { "builtin.doc", "Doc / PRD", ModeWeight::heavy },
        { "builtin.meeting", "Meeting summary", ModeWeight::heavy },
    };
    auto all = BuiltinModes::all();
    ASSERT_EQ(all.size(), expected.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].id, expected[i].id);
        EXPECT_EQ(all[i].name, expected[i].name);
        EXPECT_EQ(all[i].weight, expected[i].weight) << all[i].id;
        EXPECT_EQ(all[i].scope, Mode::Scope::system);
        EXPECT_FALSE(all[i].defaultTone.has_value());
        EXPECT_TRUE(all[i].appMapping.empty());
        EXPECT_EQ(all[i].template_.empty(), i == 0) << all[i].id;
    }
    const std::vector<Mode> accessors { BuiltinModes::instant(), BuiltinModes::cleanup(), BuiltinModes::email(),
        BuiltinModes::slack(), BuiltinModes::commit(), BuiltinModes::prompt(), BuiltinModes::doc(),
        BuiltinModes::meeting() };
    EXPECT_EQ(accessors, all);
}

TEST(BuiltinModes, KeepsTheQuotedTemplatesWordForWord)
{
    EXPECT_EQ(BuiltinModes::commit().template_,
        "Convert the dictation into a git commit message. First line: imperative mood ('add', not 'added'), at "
        "most 72 characters, no trailing period. Prefix with a conventional-commits type (feat:, fix:, "
        "refactor:, chore:, docs:, test:) only when the change type is unambiguous from what was said; "
        "otherwise omit it. If the speaker gave motivation or details beyond the summary, add a blank line and "
        "a short body explaining WHY, not what \u2014 the diff shows what. Never invent scope, ticket numbers, "
        "or issue references. Output only the commit message.");
    EXPECT_EQ(BuiltinModes::slack().template_,
        "Rewrite the dictation as a short chat message: informal, direct, first person. Lead with the point "
        "\u2014 cut the spoken wind-up, filler, and hedging ('I was just wondering if maybe\u2026' becomes "
        "'can we\u2026?'; 'ser\u00e1 que talvez a gente podia\u2026' becomes 'a gente pode\u2026?'). Apply "
        "self-corrections; keep @-mentions, links, names, and numbers exactly as spoken. Prefer one to three "
        "short lines; line breaks instead of paragraphs; a quick dash list only if the speaker listed several "
        "items. No greeting, no sign-off, no emoji the speaker didn't say. You WRITE the message, the speaker "
        "sends it \u2014 never answer a question they dictated, and never add information of your own. Output "
        "only the message.");
    EXPECT_EQ(BuiltinModes::meeting().template_,
        "You receive a meeting transcript, and possibly the speaker's own notes. Merge them into one record "
        "\u2014 when notes and transcript conflict, trust the notes: they are the user's ground truth. "
        "Produce: '## Summary' \u2014 three to six sentences, past tense, covering what was discussed and "
        "where it landed; '## Decisions' \u2014 one bullet per decision actually made, not merely proposed "
        "(omit the section if none); '## Action items' \u2014 bullets formatted 'Owner \u2014 task (deadline "
        "if stated)', owner only when clearly attributable, otherwise 'Unassigned'; '## Open questions' "
        "\u2014 only if any remain. Dedupe, keep names and numbers exactly as spoken. Never invent decisions, "
        "owners, or dates. Output only the summary.");

    // The closing sentences and the phrase the enhancement request's repair rules are tied to.
    const std::vector<std::pair<Mode, std::string>> endings {
        { BuiltinModes::cleanup(), "Output only the cleaned text." },
        { BuiltinModes::email(), "Output only the email body \u2014 no subject line unless the speaker dictated one." },
        { BuiltinModes::prompt(), "Output only the prompt." },
        { BuiltinModes::doc(), "Output only the document." },
    };
    for (const auto& [mode, ending] : endings)
        EXPECT_TRUE(mode.template_.ends_with(ending)) << mode.id;
    EXPECT_NE(BuiltinModes::cleanup().template_.find("the repair rules that come with these instructions"),
        std::string::npos);
}

TEST(BuiltinModes, IsBuiltinIDTestsThePrefixAloneAndCaseSensitively)
{
    EXPECT_EQ(BuiltinModes::idPrefix, "builtin.");
    const std::vector<std::pair<std::string, bool>> cases {
        { "builtin.cleanup", true },
        { "builtin.", true },
        { "builtin.nothing", true },
        { "Builtin.cleanup", false },
        { "cleanup", false },
        { "user.builtin.cleanup", false },
        { "", false },
    };
    for (const auto& [id, builtin] : cases)
        EXPECT_EQ(BuiltinModes::isBuiltinID(id), builtin) << id;
}

TEST(BuiltinModes, LooksModesUpByTheirExactId)
{
    EXPECT_EQ(BuiltinModes::mode("builtin.cleanup"), BuiltinModes::cleanup());
    EXPECT_EQ(BuiltinModes::mode("builtin.meeting"), BuiltinModes::meeting());
    for (const char* id : { "builtin.nothing", "cleanup", "builtin.Cleanup", "builtin." })
        EXPECT_FALSE(BuiltinModes::mode(id).has_value()) << id;
}

TEST(BuiltinModes, SuggestsModesForTheKnownApplicationsOfBothPlatforms)
{
    auto mappings = BuiltinModes::defaultAppMappings();
    const std::vector<std::pair<std::string, std::string>> suggested {
        { "com.apple.mail", "builtin.email" },
        { "com.microsoft.Outlook", "builtin.email" },
        { "com.readdle.SparkDesktop", "builtin.email" },
        { "com.tinyspeck.slackmacgap", "builtin.slack" },
        { "com.hnc.Discord", "builtin.slack" },
        { "com.apple.MobileSMS", "builtin.slack" },
        { "com.apple.Terminal", "builtin.commit" },
        { "com.googlecode.iterm2", "builtin.commit" },
        { "dev.warp.Warp-Stable", "builtin.commit" },
        { "net.kovidgoyal.kitty", "builtin.commit" },
        { "com.openai.chat", "builtin.prompt" },
        { "com.anthropic.claudefordesktop", "builtin.prompt" },
        { "com.apple.iWork.Pages", "builtin.doc" },
        { "notion.id", "builtin.doc" },
        { "com.microsoft.Word", "builtin.doc" },
        { "us.zoom.xos", "builtin.meeting" },
        // Linux identifiers of the same applications.
        { "org.gnome.Terminal", "builtin.commit" },
        { "kitty", "builtin.commit" },
        { "debian-xterm", "builtin.commit" },
        { "XTerm", "builtin.commit" },
        { "xfce4-terminal", "builtin.commit" },
        { "Alacritty", "builtin.commit" },
        { "org.wezfurlong.wezterm", "builtin.commit" },
        { "slack", "builtin.slack" },
        { "com.slack.Slack", "builtin.slack" },
        { "com.discordapp.Discord", "builtin.slack" },
        { "us.zoom.Zoom", "builtin.meeting" },
    };
    for (const auto& [application, modeID] : suggested) {
        auto found = mappings.find(application);
        ASSERT_NE(found, mappings.end()) << application;
        EXPECT_EQ(found->second, modeID) << application;
    }
    for (const auto& [application, modeID] : mappings) {
        EXPECT_TRUE(BuiltinModes::mode(modeID).has_value()) << application;
        EXPECT_NE(modeID, "builtin.instant") << application;
        EXPECT_NE(modeID, "builtin.cleanup") << application;
    }
}

TEST(BuiltinModes, SuggestsTheCommitModeForEveryIdentifierOfEveryTerminal)
{
    const auto mappings = BuiltinModes::defaultAppMappings();
    const auto terminals = KnownApplications::identifiersWith(KnownApplication::Trait::terminal);
    ASSERT_TRUE(terminals.contains("debian-xterm"));
    for (const auto& identifier : terminals) {
        const auto found = mappings.find(identifier);
        ASSERT_NE(found, mappings.end()) << identifier;
        EXPECT_EQ(found->second, "builtin.commit") << identifier;
    }
}
