#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "DictationCore/FrontmostAppProviding.h"
#include "DictationCore/FrontmostApplicationSource.h"
#include "Support/Subscription.h"

namespace DictationCore {

// Answers from the X11 desktop's active window (`FrontmostApplicationSource`) which application
// is in front, and remembers the last application other than this one that was activated, so
// that dictating from this application's own panels still resolves the mode of the application
// the user was in. Lives on the UI thread: the
// lookups and the activation updates happen there, so no lock is taken.
class WorkspaceFrontmostProvider final : public FrontmostAppProviding,
                                         public std::enable_shared_from_this<WorkspaceFrontmostProvider> {
public:
    using Lookup = std::function<std::optional<std::string>()>;

    // `lookup` reads the current frontmost application's identifier. When `activations` is
    // given, its activation notices update the remembered application for as long as the
    // provider lives.
    static std::shared_ptr<WorkspaceFrontmostProvider> create(std::optional<std::string> ownBundleID, Lookup lookup,
        std::shared_ptr<DictationCore::FrontmostApplicationSource> activations);
    // Reads and observes `source`: the application's form.
    static std::shared_ptr<WorkspaceFrontmostProvider> create(
        std::optional<std::string> ownBundleID, std::shared_ptr<DictationCore::FrontmostApplicationSource> source);

    std::optional<std::string> frontmostBundleID() override;
    std::optional<std::string> bundleIDForModeResolution() override;

    const std::optional<std::string>& lastNonSelfBundleID() const { return lastNonSelfBundleID_; }

    WorkspaceFrontmostProvider(std::optional<std::string> ownBundleID, Lookup lookup);

private:
    bool isOwn(const std::optional<std::string>& bundleID) const;
    void remember(const std::optional<std::string>& bundleID);

    std::optional<std::string> ownBundleID_;
    Lookup lookup_;
    std::optional<std::string> lastNonSelfBundleID_;
    Support::Subscription observerToken_;
};

// Fixed answers, for the smoke harness.
class MockFrontmostProvider final : public FrontmostAppProviding {
public:
    MockFrontmostProvider(
        std::optional<std::string> bundleID, std::optional<std::string> modeResolutionBundleID = std::nullopt)
        : bundleID(std::move(bundleID))
        , modeResolutionBundleID(std::move(modeResolutionBundleID))
    {
    }

    std::optional<std::string> frontmostBundleID() override { return bundleID; }
    std::optional<std::string> bundleIDForModeResolution() override
    {
        return modeResolutionBundleID ? modeResolutionBundleID : bundleID;
    }

    std::optional<std::string> bundleID;
    std::optional<std::string> modeResolutionBundleID;
};

} // namespace DictationCore
