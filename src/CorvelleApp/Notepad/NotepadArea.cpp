#include "CorvelleApp/Notepad/NotepadArea.h"

#include <chrono>

#include <QWindow>

#include "CorvelleApp/Companion/CompanionPanels.h"
#include "CorvelleUI/Panels/CallNotepadPanel.h"
#include "CorvelleUI/Panels/NotepadPanel.h"
#include "DictationCore/TextInserting.h"
#include "Platform/X11FrontmostApplicationSource.h"
#include "Platform/X11WindowActivation.h"
#include "Support/AsyncFlow.h"
#include "Support/Executor.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"
#include "VoiceClient/VoiceTransport.h"

namespace CorvelleApp {

std::shared_ptr<NotepadArea> NotepadArea::create(Dependencies dependencies)
{
    auto area = std::shared_ptr<NotepadArea>(new NotepadArea(std::move(dependencies)));
    area->build();
    return area;
}

NotepadArea::NotepadArea(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
{
}

NotepadArea::~NotepadArea() = default;

void NotepadArea::build()
{
    const std::weak_ptr<NotepadArea> weak = weak_from_this();
    auto services = dependencies_.panels->balloonServices();
    notepadHost_ = services.host;
    notepad_ = CorvelleUI::NotepadPanel::create({
        .host = notepadHost_,
        .store = dependencies_.recordings,
        .requestTitle =
            [transport = std::weak_ptr<VoiceClient::VoiceTransport>(dependencies_.transport)](
                const std::string& text, std::stop_token stop) {
                const auto strong = transport.lock();
                return strong ? strong->title(text, stop) : std::string();
            },
        .insert = Support::weakly(weak, &NotepadArea::insertAtCursor),
        .pasteboard = dependencies_.panels->recoveryPasteboard(),
        // The day palette until the hub's appearance reaches the panels.
        .palette = [] { return CorvelleUI::HubPalette::day(); },
        .notice =
            [weak](const std::string& text) {
                if (const auto self = weak.lock()) {
                    self->notify(text, "square.and.pencil");
                }
            },
        .onEditorPressed = nullptr,
        .screens = services.screens,
        .executor = dependencies_.executor,
        .clock = dependencies_.clock,
    });
    callNotes_ = CorvelleUI::CallNotepadPanel::create({
        dependencies_.panels->makeHost(),
        services.timers,
        services.screens,
    });
}

void NotepadArea::appendDictation(const std::string& text)
{
    notepad_->appendDictation(text);
    QWindow* window = notepadHost_ ? notepadHost_->panelWindow() : nullptr;
    if (keysAttached_ || !dependencies_.attachKeys || window == nullptr) {
        return;
    }
    keysAttached_ = true;
    dependencies_.attachKeys(*window, Support::weakly(weak_from_this(), &NotepadArea::closeNotepad));
}

void NotepadArea::saveForQuit()
{
    if (!notepad_->persist()) {
        Support::Log::info("Corvelle notepad quit-save failed");
    }
    callNotes_->flushSave();
}

void NotepadArea::closeNotepad()
{
    notepad_->close();
}

void NotepadArea::notify(const std::string& text, const std::string& symbol) const
{
    if (dependencies_.showNotice) {
        dependencies_.showNotice(text, symbol, nullptr);
    }
}

void NotepadArea::insertAtCursor(const std::string& text)
{
    // The notepad is the active window once the user typed in it: the application the user
    // was working in must be in front again before anything is inserted.
    const auto target = dependencies_.frontmost ? dependencies_.frontmost->lastOtherApplication() : std::nullopt;
    if (!target || !target->windowId || !dependencies_.inserter) {
        Support::Log::info("Corvelle notepad insert path=no-window");
        notify(cannotReturnNotice, "text.cursor");
        return;
    }
    if (!activation_) {
        activation_ = std::make_shared<Platform::X11WindowActivation>();
    }
    std::uint32_t ourWindow = 0;
    if (QWindow* window = notepadHost_ ? notepadHost_->panelWindow() : nullptr) {
        ourWindow = static_cast<std::uint32_t>(window->winId());
    }
    // Nothing comes back when the text landed; otherwise the notice that says why it did not.
    Support::AsyncFlow(dependencies_.executor, dependencies_.mainQueue)
        .runWeakly(
            weak_from_this(),
            [text, window = *target->windowId, ourWindow, activation = activation_,
                inserter = dependencies_.inserter](std::stop_token) -> const char* {
                const auto time = activation->userTime(ourWindow);
                if (!activation->activate(
                        window, time, ourWindow, std::chrono::milliseconds(returnTimeoutMilliseconds))) {
                    Support::Log::info("Corvelle notepad insert path=not-returned");
                    return cannotReturnNotice;
                }
                const auto outcome = inserter->insert(text, nullptr);
                Support::Log::info(
                    "Corvelle notepad insert path=returned outcome={}", DictationCore::toString(outcome.kind));
                if (outcome.kind == DictationCore::InsertionOutcome::Kind::inserted) {
                    return nullptr;
                }
                // The note stays where it is; the user hears why nothing happened.
                return outcome.kind == DictationCore::InsertionOutcome::Kind::routedToNotepad ? noFieldNotice
                                                                                              : pasteFailedNotice;
            },
            [](const NotepadArea& self, const char* notice) {
                if (notice != nullptr) {
                    self.notify(notice, "text.cursor");
                }
            });
}

} // namespace CorvelleApp
