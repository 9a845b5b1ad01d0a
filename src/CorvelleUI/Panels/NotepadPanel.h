#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "AppCore/Recording.h"
#include "Support/Date.h"
#include "CorvelleUI/Kit/HubPalette.h"
#include "CorvelleUI/PanelHost.h"
#include "CorvelleUI/Panels/DictationRecoveryViewModel.h"
#include "Support/Executor.h"

namespace Support {
class MainQueue;
class ScreenList;
class SerialQueue;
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
// The library is read and written on the panel's own queue, one save after another in the order
// they were asked, and each answer comes back through the main queue; the panel never waits on
// the store. A save that fails is not taken for a saved note: the text is written again at the
// next save, and a note whose save at close failed stays open (its text and id kept) for the next
// append or show, with a notice saying so. UI thread only; one for the life of the process.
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
        // Where the library is read and written, and how the answers reach the UI thread.
        std::shared_ptr<Support::SerialQueue> queue;
        std::shared_ptr<Support::MainQueue> mainQueue;
        // Told after each write of the note: its id, the text written, and whether the library
        // took it (on the queue, right after the write).
        std::function<void(const std::string& id, const std::string& text, bool saved)> written;
    };

    static constexpr double width = 420;
    static constexpr double height = 360;
    static constexpr const char* saveFailedNotice
        = "Couldn't save your note. It's kept, and opens again with your next dictation.";

    static std::shared_ptr<NotepadPanel> create(Services services);

    // Adds dictated text (trimmed; nothing when blank) after a blank line, saves and shows.
    void appendDictation(const std::string& text);
    // Saves the open note after every save asked before; `then` hears on the UI thread whether it
    // worked (false only when a write was needed and failed).
    void persist(std::function<void(bool saved)> then = nullptr);
    // Waits until every save asked so far is done (or failed); off the UI thread, for the quit.
    std::function<void()> waitForSaves() const;
    // Shows the panel (with the open note, or a new one) and refreshes its content.
    void show();
    // Closes the panel and saves the note, as its close button does; nothing when not shown.
    void close();

    bool isShown() const;
    const std::string& body() const { return body_; }
    // The editor's binding writes here.
    void setBody(std::string body)
    {
        body_ = std::move(body);
        ++edits_;
    }
    const std::optional<std::string>& noteID() const { return noteID_; }
    const std::string& lastPersistedBody() const { return lastPersistedBody_; }
    // The last background title request (done at once when none ran).
    const Support::TaskHandle& titleRequest() const { return titleRequest_; }

    // What the queue last wrote of a note and what a save asks of it; public for the queue's
    // work, which holds no panel.
    struct Written {
        std::string id;
        std::string text;
    };
    struct SaveRequest {
        std::string id;
        std::string body;
        // Dictation to add after the body (or after the library's text, when the library changed
        // and nothing was typed since the last save).
        std::string take;
        Support::Date now;
    };
    struct SaveAnswer {
        std::string body;
        std::string text;
        bool saved = true;
        bool wrote = false;
    };

private:
    explicit NotepadPanel(Services services);
    void queueSave(SaveRequest request, std::function<void(NotepadPanel& self, const SaveAnswer& answer)> then);
    void refresh();
    void closed();
    void askForTitle(std::string text, std::string id);

    Services services_;
    std::string body_;
    std::optional<std::string> noteID_;
    std::string lastPersistedBody_;
    std::shared_ptr<NotepadNoteModel> model_;
    Support::TaskHandle titleRequest_;
    // Counts the body's changes: an append's answer replaces the body only when none came since.
    std::uint64_t edits_ = 0;
    // Only the queue touches it.
    std::shared_ptr<Written> written_ = std::make_shared<Written>();
};

} // namespace CorvelleUI
