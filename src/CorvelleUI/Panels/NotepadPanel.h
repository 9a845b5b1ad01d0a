#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "AppCore/Recording.h"
#include "CorvelleUI/Kit/HubPalette.h"
#include "CorvelleUI/PanelHost.h"
#include "CorvelleUI/Panels/DictationRecoveryViewModel.h"
#include "Support/Executor.h"

namespace Support {
class ScreenList;
} // namespace Support

namespace CharacterKit {
}
namespace Store {
class RecordingStore;
}
namespace Support {
class Clock;
}

namespace CorvelleUI {

class NotepadNoteModel;

// The floating notepad: one open note beside whatever application is in front, fed by dictation
// that found no text field and by the user's typing, shown as NotepadPanelView in a 420 × 360
// key panel centred on the primary screen's available area. The note is a recording of kind
// note in the library, saved on every append, at quit and when the panel closes; after a close
// the language model is asked for a better title in the background and a new note begins.
//
// A save that fails is not taken for a saved note: the text is written again at the next save,
// and a note whose save at close failed stays open (its text and id kept) for the next append or
// show, with a notice saying so. UI thread only; one for the life of the process.
class NotepadPanel : public std::enable_shared_from_this<NotepadPanel> {
public:
    // A better title for a note's text, asked off the UI thread; empty or throwing: none.
    using TitleRequest = std::function<std::string(const std::string& text, std::stop_token stop)>;

    struct Services {
        // The panel's window; shown without taking the focus, made active when the user
        // presses into the editor.
        std::shared_ptr<PanelHost> host;
        std::shared_ptr<Store::RecordingStore> store;
        TitleRequest requestTitle;
        // "Insert at cursor": puts the text where the user was working (UI thread).
        std::function<void(const std::string& text)> insert;
        // "Copy": the clipboard's new plain text; false when it refused.
        RecoveryPasteboard pasteboard;
        // The hub's current palette.
        std::function<HubPalette()> palette;
        // A one-line notice to the user.
        std::function<void(const std::string& text)> notice;
        // Told when the user presses into the editor, just before the panel takes the focus.
        std::function<void()> onEditorPressed;
        std::shared_ptr<Support::ScreenList> screens;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::Clock> clock;
        // Told after each write of the note: its id, the text written, and whether the library
        // took it (UI thread).
        std::function<void(const std::string& id, const std::string& text, bool saved)> written;
    };

    static constexpr double width = 420;
    static constexpr double height = 360;
    static constexpr const char* saveFailedNotice
        = "Couldn't save your note. It's kept, and opens again with your next dictation.";

    static std::shared_ptr<NotepadPanel> create(Services services);

    // Adds dictated text (trimmed; nothing when blank) after a blank line, saves and shows.
    void appendDictation(const std::string& text);
    // Saves the open note now; false only when a write was needed and failed.
    bool persist();
    // Shows the panel (with the open note, or a new one) and refreshes its content.
    void show();
    // Closes the panel and saves the note, as its close button does; nothing when not shown.
    void close();

    bool isShown() const;
    const std::string& body() const { return body_; }
    // The editor's binding writes here.
    void setBody(std::string body) { body_ = std::move(body); }
    const std::optional<std::string>& noteID() const { return noteID_; }
    const std::string& lastPersistedBody() const { return lastPersistedBody_; }
    // The last background title request (done at once when none ran).
    const Support::TaskHandle& titleRequest() const { return titleRequest_; }

private:
    explicit NotepadPanel(Services services);
    std::optional<AppCore::Recording> storedNote() const;
    void refresh();
    void closed();
    void askForTitle(std::string text, std::string id);

    Services services_;
    std::string body_;
    std::optional<std::string> noteID_;
    std::string lastPersistedBody_;
    std::shared_ptr<NotepadNoteModel> model_;
    Support::TaskHandle titleRequest_;
};

} // namespace CorvelleUI
