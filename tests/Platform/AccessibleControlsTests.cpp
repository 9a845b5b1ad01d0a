#include "Platform/AccessibleControls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <tuple>
#include <utility>

#include "Platform/DesktopTestTools.h"

namespace PlatformTests {
namespace {

using Toolkit = TestTextWindow::Toolkit;

auto readingFields(const AccessibleControl& control)
{
    return std::tie(control.name, control.role, control.x, control.y, control.width, control.height, control.selected,
        control.enabled, control.editable, control.checked, control.focused);
}

bool sameReadings(const std::vector<AccessibleControl>& a, const std::vector<AccessibleControl>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const AccessibleControl& x, const AccessibleControl& y) { return readingFields(x) == readingFields(y); });
}

std::string describeReading(const std::vector<AccessibleControl>& controls)
{
    std::string text;
    for (const auto& control : controls) {
        text += control.role + " '" + control.name + "' " + std::to_string(control.x) + "," + std::to_string(control.y)
            + " " + std::to_string(control.width) + "x" + std::to_string(control.height) + "\n";
    }
    return text;
}

// The walks that read only the names on their way (the search for one control, the reading of the
// controls of some names) answer what the whole reading of every object's name, states, role and
// place answers about those names, in the same order, in a window of each toolkit.
class AtspiTestReadings : public ::testing::TestWithParam<Toolkit> { };

TEST_P(AtspiTestReadings, TheNamedReadingsAnswerAsTheWholeReadingDoes)
{
    TestTextWindow window(GetParam());
    ASSERT_TRUE(window.waitUntilFocused());
    // The whole reading, twice alike: the window is shown, placed and focused.
    std::vector<AccessibleControl> whole;
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto before = whole;
            whole = accessibleControls(window.processId());
            const bool focused = std::any_of(
                whole.begin(), whole.end(), [](const AccessibleControl& control) { return control.focused; });
            return focused && !before.empty() && sameReadings(before, whole);
        },
        std::chrono::seconds(20)))
        << describeReading(whole);

    std::set<std::string> names;
    for (const auto& control : whole) {
        names.insert(control.name);
    }
    ASSERT_GE(names.size(), 2U) << describeReading(whole);
    names.insert("No control of the window has this name");
    for (const auto& name : names) {
        SCOPED_TRACE("name '" + name + "'");
        std::vector<AccessibleControl> ofName;
        std::copy_if(whole.begin(), whole.end(), std::back_inserter(ofName),
            [&](const AccessibleControl& control) { return control.name == name; });
        EXPECT_TRUE(sameReadings(
            accessibleControls(window.processId(), [&](const std::string& shown) { return shown == name; }), ofName))
            << describeReading(ofName);

        const auto firstPlaced = std::find_if(
            ofName.begin(), ofName.end(), [](const AccessibleControl& control) { return control.width > 0; });
        const auto found = findAccessibleControl(window.processId(), name);
        ASSERT_EQ(found.has_value(), firstPlaced != ofName.end()) << describeReading(ofName);
        if (!found) {
            continue;
        }
        EXPECT_TRUE(readingFields(*found) == readingFields(*firstPlaced)) << describeReading({ *found });
        // With its role it is found again; with a role no control of that name has, none is.
        const auto withRole = findAccessibleControl(window.processId(), name, found->role);
        ASSERT_TRUE(withRole);
        EXPECT_TRUE(readingFields(*withRole) == readingFields(*firstPlaced));
        EXPECT_FALSE(findAccessibleControl(window.processId(), name, "no such role"));
    }
}

INSTANTIATE_TEST_SUITE_P(Toolkits, AtspiTestReadings, ::testing::Values(Toolkit::gtk, Toolkit::qt),
    [](const ::testing::TestParamInfo<Toolkit>& info) { return info.param == Toolkit::gtk ? "Gtk" : "Qt"; });

// Two windows of one program, each its own process and its own application of the same name on
// the bus: a reading of the name reads both trees, a reading of the name and a process only that
// process's, whichever of the two it is.
TEST(AtspiApplicationsOfOneProcess, AReadingOfOneProcessLeavesOutAnotherOfTheSameName)
{
    TestTextWindow first(Toolkit::qt);
    ASSERT_TRUE(first.waitUntilFocused());
    TestTextWindow second(Toolkit::qt);
    ASSERT_TRUE(second.waitUntilFocused());
    // Only the second window's field holds text.
    ASSERT_EQ(std::system("xdotool type --delay 12 second"), 0);
    ASSERT_EQ(second.waitForText("second"), "second");
    const auto laidOutOf = [](pid_t pid) {
        auto controls = accessibleControls(pid);
        std::erase_if(controls, [](const AccessibleControl& control) { return !control.laidOut(); });
        return controls;
    };
    // Both shown and placed: two readings alike.
    std::vector<AccessibleControl> ofFirst;
    std::vector<AccessibleControl> ofSecond;
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto before = std::pair(ofFirst, ofSecond);
            ofFirst = laidOutOf(first.processId());
            ofSecond = laidOutOf(second.processId());
            return !ofFirst.empty() && !ofSecond.empty() && sameReadings(before.first, ofFirst)
                && sameReadings(before.second, ofSecond);
        },
        std::chrono::seconds(20)))
        << describeReading(ofFirst) << describeReading(ofSecond);
    // The field's name, shown in both.
    const auto field = std::find_if(
        ofFirst.begin(), ofFirst.end(), [](const AccessibleControl& control) { return control.editable; });
    ASSERT_NE(field, ofFirst.end()) << describeReading(ofFirst);
    const auto fieldName = field->name;

    // Every application's name holds the empty part: only the process tells them apart.
    const auto both = AccessibleTree(Applications { "", 0 }).controls();
    EXPECT_GE(both.size(), ofFirst.size() + ofSecond.size()) << describeReading(both);
    EXPECT_GE(AccessibleTree(Applications { "", 0 }).named(fieldName).size(), 2U);

    // The two windows' controls are alike but for their places and states, which the window
    // manager may still be changing: each reading is set beside one of the process made with it.
    const auto identity = [](const AccessibleControl& control) {
        return std::tie(control.name, control.role, control.width, control.height);
    };
    const auto sameControls = [&](const std::vector<AccessibleControl>& a, const std::vector<AccessibleControl>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
            [&](const AccessibleControl& x, const AccessibleControl& y) { return identity(x) == identity(y); });
    };
    for (const auto* window : { &first, &second }) {
        SCOPED_TRACE("process " + std::to_string(window->processId()));
        const Applications one { "", window->processId() };
        std::vector<AccessibleControl> read;
        std::vector<AccessibleControl> own;
        EXPECT_TRUE(waitUntil(
            [&] {
                read = AccessibleTree(one).controls();
                own = laidOutOf(window->processId());
                return sameControls(read, own);
            },
            std::chrono::seconds(5)))
            << describeReading(read) << "of the process alone:\n"
            << describeReading(own);
        const auto fields = AccessibleTree(one, [&](const std::string& name) { return name == fieldName; });
        EXPECT_EQ(fields.named(fieldName).size(),
            static_cast<std::size_t>(std::count_if(
                own.begin(), own.end(), [&](const AccessibleControl& control) { return control.name == fieldName; })));
        const auto found = firstShownControl(one, fieldName);
        ASSERT_TRUE(found);
        ASSERT_FALSE(fields.controls().empty());
        EXPECT_TRUE(identity(*found) == identity(fields.controls().front()));
        EXPECT_EQ(accessibleText(one, fieldName), window->text());
    }
}

} // namespace
} // namespace PlatformTests
