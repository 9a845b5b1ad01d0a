#include "DictationCore/CaretSpacing.h"

#include <functional>
#include <gtest/gtest.h>

#include "DictationCore/CGEventTyper.h"
#include "DictationDesktop.h"

using namespace DictationCore;
using DictationCore::FakeAccessibleElement;
using DictationCoreTests::DictationDesktop;

namespace {

// What was in the field before the caret, what was spoken, and the field afterwards.
struct Join {
    const char* before;
    const char* spoken;
    const char* after;
};

const Join joins[] = {
    { "", "Please send it", "Please send it" },
    { "", "  Please", "Please" },
    { "START", "Please send it", "START Please send it" },
    { "afternoon.", "Le café est prêt", "afternoon. Le café est prêt" },
    { "Ja!", "Gut so", "Ja! Gut so" },
    { "Really?", "yes", "Really? yes" },
    { "Dear Anna,", "thanks", "Dear Anna, thanks" },
    { "Note:", "bring it", "Note: bring it" },
    { "in 5", "km", "in 5 km" },
    { "Hi ", "there", "Hi there" },
    { "Hi ", " there", "Hi there" },
    { "word", " there", "word there" },
    { "(see", ")", "(see)" },
    { "(", "see above", "(see above" },
    { "[", "note", "[note" },
    { "«", "Bonjour", "«Bonjour" },
    { "„", "Hallo", "„Hallo" },
    { "¿", "Qué tal", "¿Qué tal" },
    { "He said \"", "yes", "He said \"yes" },
    { "\"", "Quoted", "\"Quoted" },
    { "(\"", "inner", "(\"inner" },
    { "said \"yes\"", "and left", "said \"yes\" and left" },
    { "the end)", "and more", "the end) and more" },
    { "done", ", thanks", "done, thanks" },
    { "done", ".", "done." },
    { "really", "?", "really?" },
    { "wait", "…", "wait…" },
    { "word", ")", "word)" },
    { "50", "%", "50%" },
    { "«oui", "»", "«oui»" },
    { "well-", "known", "well-known" },
    { "one -", "two", "one - two" },
    { "and/", "or", "and/or" },
    { "anna@", "example.org", "anna@example.org" },
    { "a #", "hashtag", "a #hashtag" },
    { "Line one\n", "two", "Line one\ntwo" },
    { "tab\t", "stop", "tab\tstop" },
    { "café", "crème", "café crème" },
    { "🚀", "launch", "🚀 launch" },
};

// The spoken words that hold a line break, only for the rule itself: the routes turn line breaks
// into spaces or keys of their own.
const Join lineJoins[] = {
    { "Ende.", "\nNeu", "Ende.\nNeu" },
    { "", "\n", "\n" },
};

} // namespace

TEST(CaretSpacing, JoinsTheSpokenWordsToTheCharacterBeforeTheCaretAsATypistWould)
{
    for (const auto& cases : { std::span<const Join>(joins), std::span<const Join>(lineJoins) }) {
        for (const auto& c : cases) {
            EXPECT_EQ(std::string(c.before) + CaretSpacing::spacedAtCaret(std::string(c.before), c.spoken), c.after)
                << "before \"" << c.before << "\", spoken \"" << c.spoken << "\"";
        }
    }
}

TEST(CaretSpacing, AFieldThatCannotBeReadGetsTheWordsAsSpokenAndNothingSpokenStaysNothing)
{
    EXPECT_EQ(CaretSpacing::spacedAtCaret(std::nullopt, "Please"), "Please");
    EXPECT_EQ(CaretSpacing::spacedAtCaret(std::nullopt, " Please"), " Please");
    EXPECT_EQ(CaretSpacing::spacedAtCaret(std::string("word"), ""), "");
    EXPECT_EQ(CaretSpacing::spacedAtCaret(std::string("word"), "  "), "  ");
}

TEST(CaretSpacing, ReadsTheCharactersBeforeTheCaretOrTheSelection)
{
    auto field = FakeAccessibleElement::textField("Hello world");
    EXPECT_EQ(CaretSpacing::textBeforeCaret(*field), "ld");
    field->placeCaret(5);
    EXPECT_EQ(CaretSpacing::textBeforeCaret(*field), "lo");
    field->placeCaret(1);
    EXPECT_EQ(CaretSpacing::textBeforeCaret(*field), "H");
    field->placeCaret(0);
    EXPECT_EQ(CaretSpacing::textBeforeCaret(*field), "");
    const auto hidden = FakeAccessibleElement::make({ .role = "AXTextField", .settable = true });
    EXPECT_EQ(CaretSpacing::textBeforeCaret(*hidden), std::nullopt);
}

// Every route into a field asks the same rule: an accessibility write, keys into a terminal's
// screen, a paste into a field that drops accessibility writes, and the two streamed routes
// (the accessibility append session and a key session).
TEST(CaretSpacing, EveryRouteIntoAFieldJoinsTheWordsTheSameWay)
{
    struct Route {
        const char* name;
        const char* app;
        std::function<std::shared_ptr<FakeAccessibleElement>(const std::string& value)> field;
        std::function<void(DictationDesktop&, const std::string& spoken)> deliver;
        const char* path;
    };
    const auto insert = [](DictationDesktop& desktop, const std::string& spoken) {
        desktop.inserter->insert(spoken);
        desktop.settle(2);
    };
    const Route routes[] = {
        { "accessibility write", "org.gnome.TextEditor", [](const std::string& v) { return FakeAccessibleElement::textArea(v); },
            insert, "ax-verified" },
        { "keys into a terminal", "org.gnome.Terminal",
            [](const std::string& v) { return FakeAccessibleElement::terminalScreen(v); }, insert, "typed" },
        { "paste", "org.gnome.TextEditor",
            [](const std::string& v) {
                return FakeAccessibleElement::make(
                    { .role = "AXTextArea", .value = v, .settable = true, .writesLand = false });
            },
            insert, "paste" },
        { "streamed through accessibility", "org.gnome.TextEditor",
            [](const std::string& v) { return FakeAccessibleElement::textArea(v); },
            [](DictationDesktop& desktop, const std::string& spoken) {
                ASSERT_TRUE(desktop.inserter->beginAppendSession(std::nullopt));
                // The first chunk meets the field's text; the next ones follow it as they came.
                EXPECT_TRUE(desktop.inserter->appendText(spoken));
                EXPECT_TRUE(desktop.inserter->appendText(" +"));
                desktop.inserter->endAppendSession();
            },
            nullptr },
        { "streamed as keys", "org.gnome.TextEditor",
            [](const std::string& v) { return FakeAccessibleElement::textArea(v); },
            [](DictationDesktop& desktop, const std::string& spoken) {
                CGEventTyper typer({ desktop.tree, desktop.keys, desktop.frontmost });
                ASSERT_TRUE(typer.beginSession(std::nullopt));
                EXPECT_TRUE(typer.typeText(spoken));
                EXPECT_TRUE(typer.typeText(" +"));
                typer.endSession();
            },
            nullptr },
    };
    for (const auto& route : routes) {
        for (const auto& c : joins) {
            SCOPED_TRACE(std::string(route.name) + ": before \"" + c.before + "\", spoken \"" + c.spoken + "\"");
            DictationDesktop desktop;
            desktop.front(route.app);
            desktop.startTake();
            auto field = route.field(c.before);
            desktop.tree->focus(field);
            route.deliver(desktop, c.spoken);
            const bool streamed = route.path == nullptr;
            EXPECT_EQ(field->trueValue(), std::string(c.after) + (streamed ? " +" : ""));
            if (!streamed) {
                EXPECT_EQ(desktop.lastPath(), route.path);
            }
        }
    }
}

TEST(CaretSpacing, APasswordIsTypedAsSpokenAndAWindowWithoutAFieldGetsTheWordsUnchanged)
{
    DictationDesktop desktop;
    desktop.front("org.gnome.TextEditor");
    desktop.startTake();
    auto secret = FakeAccessibleElement::secureField();
    secret->receiveText("abc");
    desktop.tree->focus(secret);
    desktop.inserter->insert("def");
    EXPECT_EQ(desktop.keys->postedKeys(), "def");

    // xterm shows no element: nothing tells what is before its cursor.
    DictationDesktop xterm;
    xterm.front("debian-xterm");
    xterm.startTake();
    xterm.inserter->insert(" ls");
    EXPECT_EQ(xterm.keys->postedKeys(), " ls");
}
