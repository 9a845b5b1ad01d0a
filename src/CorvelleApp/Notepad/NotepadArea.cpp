#include "CorvelleApp/Notepad/NotepadArea.h"

#include <chrono>

#include <QWindow>
#include <fmt/format.h>

#include "CorvelleApp/Companion/CompanionPanels.h"
#include "CorvelleApp/Notepad/UnsavedNotes.h"
#include "CorvelleUI/Panels/CallNotepadPanel.h"
#include "CorvelleUI/Panels/NotepadPanel.h"
#include "DictationCore/TextInserting.h"
#include "Platform/X11FrontmostApplicationSource.h"
#include "Platform/X11WindowActivation.h"
#include "Support/AsyncFlow.h"
#include "Support/Executor.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"
#include "Support/SerialQueue.h"
#include "VoiceClient/VoiceTransport.h"

namespace CorvelleApp {

std::function<void(const std::string& id, const std::string& text, bool saved)> NotepadArea::writtenInto(
    const std::shared_ptr<UnsavedNotes>& unsaved)
{
    if (!unsaved) {
        return nullptr;
    }
    // A refused save keeps its text past the process; the next save that works lets it go.
    return [unsaved](const std::string& id, const std::string& text, bool saved) {
        if (saved) {
            unsaved->forget(id);
        } else {
            unsaved->keep(id, text);
        }
    };
}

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
        .queue = std::make_shared<Support::SerialQueue>("com.corvelle.notepad"),
        .mainQueue = dependencies_.mainQueue,
        .written = writtenInto(dependencies_.unsavedNotes),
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
    // A refused save's text is kept past the quit (`written`) and offered at the next start.
    notepad_->persist([](bool saved) {
        if (!saved) {
            Support::Log::info("Corvelle notepad quit-save failed");
        }
    });
    callNotes_->flushSave();
}

void NotepadArea::closeNotepad()
{
    notepad_->close();
}

std::string NotepadArea::leftOverNotice(std::size_t count, bool cut)
{
    if (cut) {
        return leftOverCutNotice;
    }
    return count == 1 ? std::string(leftOverNoteNotice) : fmt::format(fmt::runtime(leftOverNotesNotice), count);
}

void NotepadArea::offerLeftOverNotes()
{
    if (leftOverOffered_ || !dependencies_.unsavedNotes || !dependencies_.mainQueue) {
        return;
    }
    leftOverOffered_ = true;
    const auto show = Support::onMainQueue(
        dependencies_.mainQueue, Support::weakly(weak_from_this(), &NotepadArea::showLeftOver));
    dependencies_.unsavedNotes->leftOver([show](UnsavedNotes::Kept kept) {
        if (kept.notes.empty()) {
            return;
        }
        std::string text;
        for (const auto& note : kept.notes) {
            text += (text.empty() ? "" : "\n\n") + note.text;
        }
        show(kept.notes, text, leftOverNotice(kept.notes.size(), kept.cut));
    });
}

void NotepadArea::showLeftOver(std::vector<UnsavedNotes::Note> notes, const std::string& text, const std::string& notice)
{
    Support::Log::info("Corvelle unsaved notes offered count={}", notes.size());
    dependencies_.panels->showRecovery(text, CorvelleUI::DictationRecoveryViewModel::unsavedHeader,
        CompanionPanels::Pill { notice, "square.and.pencil" },
        [unsaved = std::weak_ptr<UnsavedNotes>(dependencies_.unsavedNotes), notes = std::move(notes)] {
            if (const auto strong = unsaved.lock()) {
                strong->forget(notes);
            }
        });
}

std::function<void()> NotepadArea::waitForSaves() const
{
    // The floating notepad's saves first: a refused one hands its text to the kept notes.
    return [saves = notepad_->waitForSaves(), unsaved = dependencies_.unsavedNotes] {
        saves();
        if (unsaved) {
            unsaved->waitForWrites();
        }
    };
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
