#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CharacterKit/Geometry.h"
#include "CorvelleUI/PanelHost.h"

namespace Support {
class MainThreadTimers;
class OneShotTimer;
class ScreenList;
} // namespace Support

namespace CorvelleUI {

class NotepadNoteModel;

// The call notes: a 300 × 200 key panel beside the ghost in which the user jots notes during a
// recorded call (CallNotepadView). The text is saved through `onSave` one second after the last
// keystroke and at once whenever it is flushed: when the panel closes, and when the application
// asks (a call starts or stops, the application quits). One for the life of the process,
// reused for every call; its window is made at the first show. UI thread only.
class CallNotepadPanel : public std::enable_shared_from_this<CallNotepadPanel> {
public:
    struct Services {
        std::shared_ptr<PanelHost> host;
        std::shared_ptr<Support::MainThreadTimers> timers;
        std::shared_ptr<Support::ScreenList> screens;
    };

    static constexpr double width = 300;
    static constexpr double height = 200;
    static constexpr double saveDelaySeconds = 1.0;

    static std::shared_ptr<CallNotepadPanel> create(Services services);

    // Opens the panel beside `anchor` (the ghost's frame; none: centred on the main screen), or
    // brings the open one to the front where the user left it.
    void show(const std::optional<CharacterKit::Rect>& anchor);
    // Replaces the text and drops a pending save without saving.
    void setText(std::string text);
    // The editor's edit: stored, and saved one second after the last one.
    void edit(std::string text);
    // Cancels the pending save and saves the current text now (when `onSave` is set).
    void flushSave();
    // Closes the panel and flushes, as the application does when a recording stops.
    void close();

    bool isShown() const;
    const std::string& text() const { return text_; }
    bool savePending() const { return debounce_ != nullptr; }

    // Where the panel opens (desktop coordinates, y up): beside the anchor on the side of its
    // screen with room, clamped to the screen.
    static CharacterKit::Rect frame(
        const std::optional<CharacterKit::Rect>& anchor, const Support::ScreenList* screens);

    // Saves the notes of the current call; replaced by the application at every call start.
    std::function<void(const std::string& text)> onSave;
    // The user closed the panel with its close button.
    std::function<void()> onCloseDuringRecording;

private:
    explicit CallNotepadPanel(Services services);
    void present(const std::optional<CharacterKit::Rect>& anchor);
    void cancelPendingSave();
    void closed();

    Services services_;
    std::string text_;
    std::unique_ptr<Support::OneShotTimer> debounce_;
    std::shared_ptr<NotepadNoteModel> model_;
};

} // namespace CorvelleUI
