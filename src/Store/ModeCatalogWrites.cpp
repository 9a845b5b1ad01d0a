#include "Store/ModeCatalog.h"

#include <algorithm>
#include <utility>

#include "AppCore/BuiltinModes.h"
#include "Support/Uuid.h"

namespace Store {

namespace {

bool modeCatalogWritesHasUserMode(const std::vector<AppCore::Mode>& modes, const std::string& id)
{
    return std::any_of(modes.begin(), modes.end(), [&](const AppCore::Mode& mode) { return mode.id == id; });
}

// What one write hands back from the executor: its outcome and, after a success, the store's
// content read right after it, numbered in write order.
struct ModeCatalogWriteResult {
    ModeCatalog::WriteOutcome outcome;
    std::optional<std::uint64_t> sequence;
    std::map<std::string, std::string> mappings;
    std::vector<AppCore::Mode> userModes;
};

} // namespace

std::string ModeCatalog::WriteOutcome::errorDescription() const
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return thrown.what();
    } catch (...) {
        return "unknown error";
    }
}

void ModeCatalog::publish(Snapshot snapshot)
{
    mappings.set(std::move(snapshot.mappings));
    userModes.set(std::move(snapshot.userModes));
}

void ModeCatalog::runWrite(const Support::AsyncFlow& flow, std::function<WriteOutcome(ModeStore&)> write, WriteDone done)
{
    auto self = shared_from_this();
    flow.run(
        self,
        [store = store, lock = writeLock, self, write = std::move(write)](std::stop_token) {
            ModeCatalogWriteResult result;
            std::lock_guard held(*lock);
            try {
                result.outcome = write(*store);
            } catch (...) {
                result.outcome.error = std::current_exception();
                return result;
            }
            // The write landed; a failed re-read leaves the lists as they were, as `reload` does.
            try {
                auto snapshot = readSnapshot(*store);
                result.mappings = std::move(snapshot.mappings);
                result.userModes = std::move(snapshot.userModes);
                result.sequence = ++self->writesStarted;
            } catch (...) {
                // Nothing is lost: the write landed and the next reload reads it.
            }
            return result;
        },
        [self, done = std::move(done)](ModeCatalogWriteResult result) {
            if (result.sequence && *result.sequence > self->writesPublished) {
                self->writesPublished = *result.sequence;
                self->publish(Snapshot { std::move(result.mappings), std::move(result.userModes) });
            }
            if (done)
                done(std::move(result.outcome));
        });
}

void ModeCatalog::createAsync(const Support::AsyncFlow& flow, const std::string& name, const std::string& template_,
    AppCore::ModeWeight weight, const std::optional<std::string>& defaultTone, WriteDone done)
{
    runWrite(
        flow,
        [name, template_, weight, defaultTone](ModeStore& store) {
            AppCore::Mode mode(Support::newUuidString(), uniqueNameAmong(name, store.userModes()), template_, weight,
                defaultTone, {}, AppCore::Mode::Scope::user);
            store.saveMode(mode);
            return WriteOutcome { .mode = std::move(mode) };
        },
        std::move(done));
}

void ModeCatalog::duplicateAsync(const Support::AsyncFlow& flow, const std::string& id, WriteDone done)
{
    runWrite(
        flow,
        [id](ModeStore& store) {
            const auto stored = store.userModes();
            std::optional<AppCore::Mode> source = AppCore::BuiltinModes::mode(id);
            for (const auto& mode : stored) {
                if (!source && mode.id == id)
                    source = mode;
            }
            if (!source)
                throw CatalogError(CatalogError::Kind::modeNotFound);
            AppCore::Mode copy(Support::newUuidString(), uniqueNameAmong(source->name + " Copy", stored),
                source->template_, source->weight, source->defaultTone, {}, AppCore::Mode::Scope::user);
            store.saveMode(copy);
            return WriteOutcome { .mode = std::move(copy) };
        },
        std::move(done));
}

void ModeCatalog::updateAsync(const Support::AsyncFlow& flow, const AppCore::Mode& mode, WriteDone done)
{
    runWrite(
        flow,
        [mode](ModeStore& store) {
            if (AppCore::BuiltinModes::isBuiltinID(mode.id))
                throw CatalogError(CatalogError::Kind::builtinIsReadOnly);
            if (!modeCatalogWritesHasUserMode(store.userModes(), mode.id))
                throw CatalogError(CatalogError::Kind::modeNotFound);
            auto edited = mode;
            edited.scope = AppCore::Mode::Scope::user;
            store.saveMode(edited);
            return WriteOutcome { .mode = std::move(edited) };
        },
        std::move(done));
}

void ModeCatalog::deleteAsync(const Support::AsyncFlow& flow, const std::string& id, WriteDone done)
{
    runWrite(
        flow,
        [id](ModeStore& store) {
            if (AppCore::BuiltinModes::isBuiltinID(id))
                throw CatalogError(CatalogError::Kind::builtinIsReadOnly);
            if (!modeCatalogWritesHasUserMode(store.userModes(), id))
                throw CatalogError(CatalogError::Kind::modeNotFound);
            store.deleteMode(id);
            return WriteOutcome {};
        },
        [weak = weak_from_this(), id, done = std::move(done)](WriteOutcome outcome) {
            const auto self = weak.lock();
            if (self && outcome.succeeded() && self->sessionOverrideID.value() == id)
                self->sessionOverrideID.set(std::nullopt);
            if (done)
                done(std::move(outcome));
        });
}

void ModeCatalog::mapAsync(const Support::AsyncFlow& flow, const std::string& bundleID, const std::string& modeID,
    WriteDone done)
{
    runWrite(
        flow,
        [bundleID, modeID](ModeStore& store) {
            std::optional<std::string> earlier;
            {
                const auto current = store.appMappings();
                if (auto mapped = current.find(bundleID); mapped != current.end())
                    earlier = mapped->second;
            }
            store.setAppMapping(bundleID, modeID);
            WriteOutcome outcome;
            if (earlier && *earlier != modeID) {
                if (auto builtin = AppCore::BuiltinModes::mode(*earlier)) {
                    outcome.earlierName = builtin->name;
                } else {
                    for (const auto& mode : store.userModes()) {
                        if (mode.id == *earlier) {
                            outcome.earlierName = mode.name;
                            break;
                        }
                    }
                }
            }
            return outcome;
        },
        std::move(done));
}

void ModeCatalog::unmapAsync(const Support::AsyncFlow& flow, const std::string& bundleID, WriteDone done)
{
    runWrite(
        flow,
        [bundleID](ModeStore& store) {
            store.removeAppMapping(bundleID);
            return WriteOutcome {};
        },
        std::move(done));
}

} // namespace Store
