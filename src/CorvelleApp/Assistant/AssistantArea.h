#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvelleApp/Calls/CallRoad.h"
#include "DictationCore/GlobalHotkey.h"

namespace CorvelleUI {
class HubPages;
class ZibboChatModel;
} // namespace CorvelleUI
namespace DictationCore {
class GlobalKeySource;
}
namespace Store {
class ChatStoring;
class ModeStore;
class RecordingSearching;
class RecordingStore;
struct ZibboSource;
} // namespace Store
namespace Support {
class Executor;
class MainQueue;
} // namespace Support
namespace VoiceClient {
class VoiceTransport;
}
namespace ZibboCore {
class ZibboEngine;
}

namespace CorvelleApp {

class AssistantActions;
class FloatingOverlays;
class ZibboChordHolder;

// The assistant: its engine over the library's chats, recordings and searcher and the speech
// transport; the three view models of the hub's page, the overlay beside the ghost and the call's
// ask tab, over one chat store; and the ways in: the companion chord, the ghost's triple click and
// its menu's talk item, all through the call road's choice of surface. UI thread only; whatever
// it hands out holds it weakly.
class AssistantArea : public std::enable_shared_from_this<AssistantArea> {
public:
    struct Dependencies {
        std::shared_ptr<Store::ChatStoring> chats;
        std::shared_ptr<Store::RecordingStore> recordings;
        std::shared_ptr<Store::RecordingSearching> searcher;
        std::shared_ptr<VoiceClient::VoiceTransport> transport;
        std::shared_ptr<Store::ModeStore> flags;
        std::shared_ptr<FloatingOverlays> overlays;
        // The desktop's chord grabs (the dictation road's source); none: no chord.
        std::shared_ptr<DictationCore::GlobalKeySource> globalKeys;
        // The call road's choice of surface for a request (the overlay, or the call's own).
        std::function<void(CallRoad::SurfaceRequest)> openCallSurface;
        // The hub on its assistant section.
        std::function<void()> showHubAssistant;
        // The hub on the section of a cited recording.
        std::function<void(const Store::ZibboSource& source)> openSource;
        // The clipboard; false when it refused the text.
        std::function<bool(const std::string& text)> copyText;
        // The call being recorded: its label ("Zoom · 3:07") and its context; none without one.
        std::function<std::optional<std::string>()> liveCallLabel;
        std::function<std::optional<std::string>()> liveCallContext;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
        // Where a reply's e-mail and event drafts go (the mail client, the calendar); none:
        // committing one fails.
        std::shared_ptr<AssistantActions> actions;
    };

    static std::shared_ptr<AssistantArea> create(Dependencies dependencies);
    ~AssistantArea();
    AssistantArea(const AssistantArea&) = delete;
    AssistantArea& operator=(const AssistantArea&) = delete;

    // The signed-in surfaces' registering of the companion chord, and its end. True when the
    // chosen chord was refused (Alt+Space registered in its place when it could be).
    bool registerHotkey();
    void unregisterHotkey();
    // The settings page's change of chord; false when the chord is taken (the previous one holds).
    bool applyZibboChord(DictationCore::ZibboChord chord);
    // A press of the chord, a pick of the menu's talk item.
    void talkToZibbo(CallRoad::SurfaceRequest request);
    // The ghost's triple click.
    void openSurfaceOnTripleClick();

    // The call road's overlay: opened, or closed when it is open.
    void toggleOverlay();
    void openOverlay();
    // A call started: the open overlay stops holding the ghost beside it.
    void endOverlayPerch();
    // The live label changed (a call started or stopped).
    void refreshAssistantViews();
    // Registers the hub's assistant page over the hub's view model, read again each time the
    // page comes on screen.
    void registerHubPage(CorvelleUI::HubPages& pages);
    // The ask-offer chip's tap on a question detected in the call: the live-call panel turns to
    // its ask tab (`openAskTab`, when the panel is open), then the in-call chat is asked the
    // first quick ask, "Answer that question".
    void answerOpenQuestion(const std::function<void()>& openAskTab);
    // The overlay's "Open in Hub": the hub's page on that conversation.
    void openConversationInHub(const std::optional<std::string>& conversationID);

    // The three view models, made at their first use (they live in the Qt Quick half, which is
    // loaded then): the hub page's, the overlay's, the call's ask tab's.
    const std::shared_ptr<CorvelleUI::ZibboChatModel>& hubModel();
    const std::shared_ptr<CorvelleUI::ZibboChatModel>& overlayModel();
    const std::shared_ptr<CorvelleUI::ZibboChatModel>& askModel();
    const std::shared_ptr<ZibboCore::ZibboEngine>& engine() const { return engine_; }

private:
    explicit AssistantArea(Dependencies dependencies);
    void build();
    std::shared_ptr<CorvelleUI::ZibboChatModel> makeModel(bool inCall);
    bool saveAssistantNote(const std::string& title, const std::string& body) const;

    Dependencies dependencies_;
    std::shared_ptr<ZibboCore::ZibboEngine> engine_;
    std::shared_ptr<CorvelleUI::ZibboChatModel> hubModel_;
    std::shared_ptr<CorvelleUI::ZibboChatModel> overlayModel_;
    std::shared_ptr<CorvelleUI::ZibboChatModel> askModel_;
    std::unique_ptr<ZibboChordHolder> chord_;
};

} // namespace CorvelleApp
