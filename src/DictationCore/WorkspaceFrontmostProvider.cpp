#include "DictationCore/WorkspaceFrontmostProvider.h"

#include <unistd.h>

namespace DictationCore {

namespace {

// A window of this process is ours whatever its class reads (the toolkit names it after the
// program, not after our identifier).
std::optional<std::string> identifierOf(const FrontmostApplication& app, const std::optional<std::string>& own)
{
    if (own && app.processId && *app.processId == ::getpid()) {
        return own;
    }
    return app.identifier;
}

} // namespace

WorkspaceFrontmostProvider::WorkspaceFrontmostProvider(std::optional<std::string> ownBundleID, Lookup lookup)
    : ownBundleID_(std::move(ownBundleID))
    , lookup_(std::move(lookup))
{
    remember(lookup_());
}

std::shared_ptr<WorkspaceFrontmostProvider> WorkspaceFrontmostProvider::create(std::optional<std::string> ownBundleID,
    Lookup lookup, std::shared_ptr<DictationCore::FrontmostApplicationSource> activations)
{
    auto provider = std::make_shared<WorkspaceFrontmostProvider>(std::move(ownBundleID), std::move(lookup));
    if (activations) {
        std::weak_ptr<WorkspaceFrontmostProvider> weak = provider;
        provider->observerToken_
            = activations->observeActivation([weak](const DictationCore::FrontmostApplication& app) {
                  if (auto self = weak.lock()) {
                      self->remember(identifierOf(app, self->ownBundleID_));
                  }
              });
    }
    return provider;
}

std::shared_ptr<WorkspaceFrontmostProvider> WorkspaceFrontmostProvider::create(
    std::optional<std::string> ownBundleID, std::shared_ptr<DictationCore::FrontmostApplicationSource> source)
{
    std::weak_ptr<DictationCore::FrontmostApplicationSource> weakSource = source;
    Lookup lookup = [weakSource, ownBundleID]() -> std::optional<std::string> {
        auto current = weakSource.lock();
        if (!current) {
            return std::nullopt;
        }
        auto app = current->frontmost();
        return app ? identifierOf(*app, ownBundleID) : std::nullopt;
    };
    return create(std::move(ownBundleID), std::move(lookup), std::move(source));
}

std::optional<std::string> WorkspaceFrontmostProvider::frontmostBundleID()
{
    auto current = lookup_();
    if (isOwn(current)) {
        return std::nullopt;
    }
    return current;
}

std::optional<std::string> WorkspaceFrontmostProvider::bundleIDForModeResolution()
{
    auto current = lookup_();
    if (current && !isOwn(current)) {
        return current;
    }
    return lastNonSelfBundleID_;
}

bool WorkspaceFrontmostProvider::isOwn(const std::optional<std::string>& bundleID) const
{
    // An absent own identifier equals nothing, so every result is foreign then.
    return ownBundleID_ && bundleID && *bundleID == *ownBundleID_;
}

void WorkspaceFrontmostProvider::remember(const std::optional<std::string>& bundleID)
{
    if (bundleID && !isOwn(bundleID)) {
        lastNonSelfBundleID_ = bundleID;
    }
}

} // namespace DictationCore
