#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CorvelleApp/Notepad/UnsavedNotes.h"
#include "CorvelleApp/ShowNotice.h"

class QWindow;

namespace CorvelleUI {
class CallNotepadPanel;
class NotepadPanel;
class PanelHost;
} // namespace CorvelleUI
namespace DictationCore {
class TextInserting;
}
namespace Platform {
class X11FrontmostApplicationSource;
class X11WindowActivation;
} // namespace Platform
namespace Store {
class RecordingStore;
}
namespace Support {
class Clock;
class Executor;
class MainQueue;
} // namespace Support
namespace VoiceClient {
class VoiceTransport;
}

namespace CorvelleApp {

class CompanionPanels;

// The two notepads: the floating notepad that collects dictation no field took (its note saved
// in the library, titled by the language model after it closes) and the call notes. Both are
// made at launch; their windows at their first show. "Insert at cursor" brings back the window
// of the application the user was in before it puts the note there. UI thread only; every
// closure handed out holds the area weakly.
class NotepadArea : public std::enable_shared_from_this<NotepadArea> {
public:
    struct Dependencies {
        std::shared_ptr<CompanionPanels> panels;
        std::shared_ptr<Store::RecordingStore> recordings;
        // Asked for the closed note's title.
        std::shared_ptr<VoiceClient::VoiceTransport> transport;
        // Which window of another application was active last (none: Insert at cursor only
        // tells the user it cannot go back), and the inserter that puts text there.
        std::shared_ptr<Platform::X11FrontmostApplicationSource> frontmost;
        std::shared_ptr<DictationCore::TextInserting> inserter;
        ShowNotice showNotice;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
        std::shared_ptr<Support::Clock> clock;
        // Gives the notepad's window the main menu's keys, with what Ctrl+W does there; once,
        // when the window first shows.
        std::function<void(QWindow& window, std::function<void()> close)> attachKeys;
        // Where the text of a note the library refused is kept past the process; none keeps
        // nothing.
        std::shared_ptr<UnsavedNotes> unsavedNotes;
    };

    static constexpr const char* cannotReturnNotice
        = "Couldn't get back to the app you were working in, so nothing was inserted. Your note is unchanged.";
    // Back in that app, no field there took the note.
    static constexpr const char* noFieldNotice
        = "There's no text field to insert into in the app you were working in. Your note is unchanged.";
    static constexpr const char* pasteFailedNotice
        = "Couldn't paste into the app you were working in, so nothing was inserted. Your note is unchanged.";
    // What the companion says over the notes the last run could not save, offered in the
    // recovery panel.
    static constexpr const char* leftOverNoteNotice = "Zib couldn't save a note last time \u2014 it's in the panel.";
    static constexpr const char* leftOverNotesNotice
        = "Zib couldn't save {} notes last time \u2014 they're in the panel.";
    static constexpr const char* leftOverCutNotice
        = "Zib couldn't save your notes last time \u2014 what fit is in the panel; the rest was too long to keep.";
    // The notice over the notes the last run left (`leftOverNoteNotice` and the others).
    static std::string leftOverNotice(std::size_t count, bool cut);

    // How long the other application's window may take to become active again.
    static constexpr int returnTimeoutMilliseconds = 500;

    // A notepad's `written`: a refused save's text kept in `unsaved`, a save that worked
    // forgetting it; none without a place to keep it. From any thread.
    static std::function<void(const std::string& id, const std::string& text, bool saved)> writtenInto(
        const std::shared_ptr<UnsavedNotes>& unsaved);

    static std::shared_ptr<NotepadArea> create(Dependencies dependencies);
    ~NotepadArea();
    NotepadArea(const NotepadArea&) = delete;
    NotepadArea& operator=(const NotepadArea&) = delete;

    // Dictation that found no text field.
    void appendDictation(const std::string& text);
    // Saves the open note (on the notepad's queue) and the call notes now; the quit path calls
    // it before the event loop ends, and then waits for `waitForSaves`.
    void saveForQuit();
    // Closes the floating notepad and saves its note (Ctrl+W in it); nothing when it is closed.
    void closeNotepad();
    // Offers what notes the last run could not save in the recovery panel, with a notice; once
    // per run. Each note's kept text goes once the user copied it or closed the panel, or once
    // the note saved.
    void offerLeftOverNotes();
    // Waits, off the UI thread, until every save the floating notepad was asked for is done and
    // the kept text of every refused save is written; for the quit, after the notes' own writes.
    std::function<void()> waitForSaves() const;

    const std::shared_ptr<CorvelleUI::NotepadPanel>& notepad() const { return notepad_; }
    const std::shared_ptr<CorvelleUI::CallNotepadPanel>& callNotes() const { return callNotes_; }
    // The floating notepad's window (real or in memory).
    const std::shared_ptr<CorvelleUI::PanelHost>& notepadHost() const { return notepadHost_; }

private:
    explicit NotepadArea(Dependencies dependencies);
    void build();
    void insertAtCursor(const std::string& text);
    void notify(const std::string& text, const std::string& symbol) const;
    void showLeftOver(std::vector<UnsavedNotes::Note> notes, const std::string& text, const std::string& notice);

    Dependencies dependencies_;
    std::shared_ptr<CorvelleUI::PanelHost> notepadHost_;
    std::shared_ptr<CorvelleUI::NotepadPanel> notepad_;
    std::shared_ptr<CorvelleUI::CallNotepadPanel> callNotes_;
    std::shared_ptr<Platform::X11WindowActivation> activation_;
    bool keysAttached_ = false;
    bool leftOverOffered_ = false;
};

} // namespace CorvelleApp
