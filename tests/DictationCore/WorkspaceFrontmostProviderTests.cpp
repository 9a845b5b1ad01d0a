#include "DictationCore/WorkspaceFrontmostProvider.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "DictationCore/FakeFrontmostApplicationSource.h"

using namespace DictationCore;
using DictationCore::FrontmostApplication;

namespace {

constexpr const char* own = "com.corvelle.Corvelle";

FrontmostApplication app(std::optional<std::string> identifier)
{
    return { std::move(identifier), 42, "app" };
}

struct Desktop {
    std::shared_ptr<DictationCore::FakeFrontmostApplicationSource> source
        = std::make_shared<DictationCore::FakeFrontmostApplicationSource>();
};

} // namespace

TEST(WorkspaceFrontmostProvider, WhileThisApplicationIsInFrontModeResolutionUsesTheLastOtherApplication)
{
    Desktop desktop;
    desktop.source->setFrontmost(app(own));
    auto provider = WorkspaceFrontmostProvider::create(own, desktop.source);
    EXPECT_EQ(provider->frontmostBundleID(), std::nullopt);
    EXPECT_EQ(provider->bundleIDForModeResolution(), std::nullopt);

    desktop.source->activate(app("org.gnome.Terminal"));
    desktop.source->activate(app(own));
    EXPECT_EQ(provider->frontmostBundleID(), std::nullopt);
    EXPECT_EQ(provider->bundleIDForModeResolution(), "org.gnome.Terminal");

    // An activation of this application, or of one without an identifier, changes nothing.
    desktop.source->activate(app(std::nullopt));
    EXPECT_EQ(provider->frontmostBundleID(), std::nullopt);
    EXPECT_EQ(provider->bundleIDForModeResolution(), "org.gnome.Terminal");
}

// Our windows carry the toolkit's class, named after the program ("Corvelle"), not our
// identifier: their process makes them ours.
TEST(WorkspaceFrontmostProvider, AWindowOfThisProcessIsOursWhateverItsClassReads)
{
    Desktop desktop;
    desktop.source->setFrontmost(app("org.gnome.TextEditor"));
    auto provider = WorkspaceFrontmostProvider::create(own, desktop.source);
    const FrontmostApplication ours { "Corvelle", ::getpid(), "corvelle" };
    desktop.source->activate(ours);
    EXPECT_EQ(provider->frontmostBundleID(), std::nullopt);
    EXPECT_EQ(provider->bundleIDForModeResolution(), "org.gnome.TextEditor");

    // Another process with that class is another application.
    desktop.source->activate({ "Corvelle", ::getpid() + 1, "corvelle" });
    EXPECT_EQ(provider->frontmostBundleID(), "Corvelle");
    EXPECT_EQ(provider->bundleIDForModeResolution(), "Corvelle");
}

TEST(WorkspaceFrontmostProvider, AnApplicationInFrontAtConstructionIsAlreadyTheFallback)
{
    Desktop desktop;
    desktop.source->setFrontmost(app("org.kde.konsole"));
    auto provider = WorkspaceFrontmostProvider::create(own, desktop.source);
    EXPECT_EQ(provider->frontmostBundleID(), "org.kde.konsole");
    EXPECT_EQ(provider->bundleIDForModeResolution(), "org.kde.konsole");

    desktop.source->setFrontmost(app(own));
    EXPECT_EQ(provider->bundleIDForModeResolution(), "org.kde.konsole");
}

TEST(WorkspaceFrontmostProvider, WithoutAnOwnIdentifierEveryResultIsForeign)
{
    std::optional<std::string> current = own;
    auto provider = WorkspaceFrontmostProvider::create(
        std::nullopt, [&] { return current; }, nullptr);
    EXPECT_EQ(provider->frontmostBundleID(), own);
    EXPECT_EQ(provider->bundleIDForModeResolution(), own);
    EXPECT_EQ(provider->lastNonSelfBundleID(), own);
}

TEST(WorkspaceFrontmostProvider, StopsObservingOnceReleased)
{
    Desktop desktop;
    auto provider = WorkspaceFrontmostProvider::create(own, desktop.source);
    std::weak_ptr<WorkspaceFrontmostProvider> weak = provider;
    provider.reset();
    EXPECT_TRUE(weak.expired());
    desktop.source->activate(app("XTerm")); // must not touch the released provider
}

TEST(MockFrontmostProvider, AnswersBothQuestionsWithItsIdentifierUnlessAModeIdentifierIsSet)
{
    MockFrontmostProvider mock("com.slack.Slack");
    EXPECT_EQ(mock.frontmostBundleID(), "com.slack.Slack");
    EXPECT_EQ(mock.bundleIDForModeResolution(), "com.slack.Slack");
    mock.modeResolutionBundleID = "code";
    EXPECT_EQ(mock.bundleIDForModeResolution(), "code");
    mock.bundleID.reset();
    EXPECT_EQ(mock.frontmostBundleID(), std::nullopt);
}
