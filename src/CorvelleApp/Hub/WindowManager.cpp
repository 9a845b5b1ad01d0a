#include "CorvelleApp/Hub/WindowManager.h"

#include <exception>
#include <utility>

#include <fmt/format.h>

#include "Support/Log.h"

namespace CorvelleApp {

using CorvelleUI::HubAppearance;

NoteFolderOperations NoteFolderOperations::over(
    std::shared_ptr<Store::RecordingStore> store, std::function<Support::Date()> now)
{
    NoteFolderOperations operations;
    // The page asks again after each change; a failure only leaves the list as it was.
    auto swallowing = [](auto&& body) {
        try {
            body();
        } catch (const std::exception& error) {
            Support::Log::error("Corvelle notepad: folder operation failed: {}", error.what());
        }
    };
    operations.loadNoteFolders = [store, swallowing] {
        std::vector<Store::NoteFolder> folders;
        swallowing([&] { folders = store->noteFolders(); });
        return folders;
    };
    operations.createNoteFolderRow = [store, now, swallowing](const std::string& id, const std::string& name) {
        swallowing([&] { (void)store->createNoteFolder(id, name, now()); });
    };
    operations.renameNoteFolderRow = [store, swallowing](const std::string& id, const std::string& name) {
        swallowing([&] { store->renameNoteFolder(id, name); });
    };
    operations.deleteNoteFolderRow
        = [store, swallowing](const std::string& id) { swallowing([&] { store->deleteNoteFolder(id); }); };
    operations.assignNoteFolderRow
        = [store, swallowing](const std::string& recordingID, const std::optional<std::string>& folderID) {
              swallowing([&] { store->moveRecording(recordingID, folderID); });
          };
    return operations;
}

WindowManager::WindowManager(Services services)
    : services_(std::move(services))
    , juggler_(ActivationJuggler::create(services_.environment, services_.makeGate))
    , noteFolders_(NoteFolderOperations::over(services_.store, services_.now))
{
    if (const auto& notepad = services_.notepad) {
        notepad->folderRows.load = noteFolders_.loadNoteFolders;
        notepad->folderRows.create = noteFolders_.createNoteFolderRow;
        notepad->folderRows.rename = noteFolders_.renameNoteFolderRow;
        notepad->folderRows.remove = noteFolders_.deleteNoteFolderRow;
        notepad->folderRows.assign = noteFolders_.assignNoteFolderRow;
    }
}

std::shared_ptr<WindowManager> WindowManager::create(Services services)
{
    auto manager = std::shared_ptr<WindowManager>(new WindowManager(std::move(services)));
    std::weak_ptr<WindowManager> weak = manager;
    manager->appearanceSink_ = manager->services_.shell->observeAppearance([weak](HubAppearance appearance) {
        if (auto self = weak.lock(); self && self->window_) {
            self->window_->setAppearance(appearance);
        }
    });
    return manager;
}

void WindowManager::showHub(CorvelleUI::HubSection section, bool floating)
{
    const bool wasVisible = window_ && window_->isVisible();
    const bool fresh = !window_;
    const auto& environment = services_.environment;
    Support::Log::info(fmt::format("open section={} wasVisible={} fresh={} appActive={} front={}",
        CorvelleUI::toString(section), HubFocusLog::flag(wasVisible), HubFocusLog::flag(fresh),
        HubFocusLog::flag(environment.isApplicationActive()), HubFocusLog::front(environment.frontIdentifier())));

    services_.shell->navigate(section);
    if (!window_) {
        build();
    }
    window_->setAppearance(services_.shell->appearance());
    gateFocusLostObserver_.cancel();
    window_->setLevel(floating ? HubWindow::floatingLevel : HubWindow::normalLevel);

    if (floating) {
        if (window_->isMinimized()) {
            window_->deminiaturize();
        }
        window_->center();
        window_->requestActivate();
        window_->orderFront();
        // Above other windows until the user first leaves the window.
        std::weak_ptr<WindowManager> weakSelf = weak_from_this();
        std::weak_ptr<HubPresentedWindow> weakWindow = window_;
        gateFocusLostObserver_ = window_->observeFocusLost([weakSelf, weakWindow] {
            auto self = weakSelf.lock();
            auto window = weakWindow.lock();
            if (!self || !window) {
                return;
            }
            window->setLevel(HubWindow::normalLevel);
            self->gateFocusLostObserver_.cancel();
        });
        return;
    }

    juggler_->focus(window_, fresh);
    if (!wasVisible && services_.shell->section() == CorvelleUI::HubSection::home && services_.roomHubOpened) {
        services_.roomHubOpened();
    }
}

void WindowManager::build()
{
    window_ = services_.makeWindow();
    std::weak_ptr<WindowManager> weak = weak_from_this();
    window_->setOnClose([weak] {
        if (auto self = weak.lock()) {
            self->windowWillClose();
        }
    });
    // Asked from inside the window's own event: the window goes once that event is over.
    window_->setOnClosedLongEnough([weak, schedule = services_.environment.schedule] {
        schedule(0, [weak] {
            if (auto self = weak.lock()) {
                self->letWindowGo();
            }
        });
    });
    // A window built again after one was let go takes its place.
    if (keptGeometry_) {
        window_->setGeometry(*keptGeometry_);
    } else {
        window_->center();
    }
}

void WindowManager::letWindowGo()
{
    if (!window_ || window_->isVisible()) {
        return;
    }
    gateFocusLostObserver_.cancel();
    keptGeometry_ = window_->geometry();
    window_.reset();
    ++windowsLetGo_;
    if (services_.windowLetGo) {
        services_.windowLetGo();
    }
    Support::Log::info("Corvelle hub: closed long enough, its window and pages let go");
}

void WindowManager::windowWillClose()
{
    Support::Log::info("Corvelle hub: closed");
    // Setting the policy back has no X11 form; only the flag is kept in step.
    juggler_->flipped = false;
    // What was typed into a note goes to the store now, not after the pause.
    if (services_.notepad) {
        services_.notepad->flush();
    }
    if (services_.roomVisitEnded) {
        services_.roomVisitEnded();
    }
}

} // namespace CorvelleApp
