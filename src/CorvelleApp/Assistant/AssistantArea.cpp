#include "CorvelleApp/Assistant/AssistantArea.h"

#include <QFile>
#include <QPointer>
#include <QSaveFile>

#include "AppCore/Recording.h"
#include "CorvelleApp/Assistant/ZibboChordHolder.h"
#include "CorvelleApp/Desktop/AssistantActions.h"
#include "CorvelleApp/Overlays/FloatingOverlays.h"
#include "CorvelleApp/QuickViews.h"
#include "CorvelleUI/Assistant/ZibboViewModel.h"
#include "CorvelleUI/Hub/HubPages.h"
#include "CorvelleUI/Panels/CallQuickAsks.h"
#include "Store/ChatStoring.h"
#include "Store/ModeStore.h"
#include "Store/RecordingStore.h"
#include "Support/AsyncFlow.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"
#include "Support/Uuid.h"
#include "VoiceClient/VoiceTransport.h"
#include "ZibboCore/ZibboEngine.h"

namespace CorvelleApp {

namespace {

// A conversation's export, written whole or not at all.
std::optional<std::string> writeAtomically(const std::string& path, const std::string& text)
{
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString().toStdString();
    }
    const auto bytes = QByteArray::fromStdString(text);
    if (file.write(bytes) != bytes.size()) {
        const auto reason = file.errorString().toStdString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) {
        return file.errorString().toStdString();
    }
    return std::nullopt;
}

} // namespace

std::shared_ptr<AssistantArea> AssistantArea::create(Dependencies dependencies)
{
    auto area = std::shared_ptr<AssistantArea>(new AssistantArea(std::move(dependencies)));
    area->build();
    return area;
}

AssistantArea::AssistantArea(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
{
}

AssistantArea::~AssistantArea()
{
    if (dependencies_.overlays) {
        dependencies_.overlays->assistant()->closePanel();
        dependencies_.overlays->assistant()->setViewModel(nullptr);
    }
}

void AssistantArea::build()
{
    auto chat = std::dynamic_pointer_cast<VoiceClient::ChatTransport>(dependencies_.transport);
    if (!chat) {
        Support::Log::error("Corvelle assistant: the speech transport offers no chat");
    }
    engine_ = std::make_shared<ZibboCore::ZibboEngine>(dependencies_.chats, dependencies_.recordings,
        dependencies_.searcher, ZibboCore::ZibboEngine::Transport { chat, dependencies_.transport },
        [] { return Support::Date::now(); });
    std::weak_ptr<AssistantArea> weak = weak_from_this();
    if (dependencies_.overlays) {
        const auto& overlay = dependencies_.overlays->assistant();
        overlay->setOpenInHub(Support::weakly(weak, &AssistantArea::openConversationInHub));
    }
    // Out of the key event's own handling, on a later turn.
    chord_ = std::make_unique<ZibboChordHolder>(dependencies_.globalKeys,
        Support::onMainQueue(dependencies_.mainQueue, Support::weakly(weak, [](AssistantArea& area) {
            area.talkToZibbo(CallRoad::SurfaceRequest::assistantHotkey);
        })));
}

const std::shared_ptr<CorvelleUI::ZibboChatModel>& AssistantArea::hubModel()
{
    if (!hubModel_) {
        hubModel_ = makeModel(false);
    }
    return hubModel_;
}

const std::shared_ptr<CorvelleUI::ZibboChatModel>& AssistantArea::overlayModel()
{
    if (!overlayModel_) {
        overlayModel_ = makeModel(false);
        if (dependencies_.overlays) {
            dependencies_.overlays->assistant()->setViewModel(overlayModel_);
        }
    }
    return overlayModel_;
}

const std::shared_ptr<CorvelleUI::ZibboChatModel>& AssistantArea::askModel()
{
    if (!askModel_) {
        askModel_ = makeModel(true);
    }
    return askModel_;
}

std::shared_ptr<CorvelleUI::ZibboChatModel> AssistantArea::makeModel(bool inCall)
{
    const auto chats = dependencies_.chats;
    const auto engine = engine_;
    std::weak_ptr<AssistantArea> weak = weak_from_this();
    CorvelleUI::ZibboViewModel::DraftActions actions;
    actions.saveNote = [weak](const std::string& title, const std::string& body) {
        const auto self = weak.lock();
        return self && self->saveAssistantNote(title, body);
    };
    // The mail client and the calendar take a moment: a draft handed to them counts as carried
    // out, and one that did not go through after all is offered again on its card.
    const auto made = std::make_shared<std::weak_ptr<CorvelleUI::ZibboChatModel>>();
    const auto failed = [made](const std::string& what, const std::string& draftID) {
        return [made, what, draftID](bool done) {
            if (done) {
                return;
            }
            Support::Log::error("Corvelle assistant: {} draft not handed over id={}", what, draftID);
            if (const auto model = made->lock()) {
                model->draftActionFailed(draftID);
            }
        };
    };
    actions.sendEmail = [desk = dependencies_.actions, failed](
                            const ZibboCore::EmailDraft& draft, const std::optional<std::string>& selfEmail) {
        if (!desk) {
            return false;
        }
        desk->composeAssistantEmail(draft, selfEmail, failed("e-mail", draft.id));
        return true;
    };
    actions.scheduleEvent = [desk = dependencies_.actions, failed](const ZibboCore::EventDraft& draft) {
        if (!desk) {
            return false;
        }
        desk->scheduleAssistantEvent(draft, failed("event", draft.id));
        return true;
    };
    actions.recordingText = [recordings = dependencies_.recordings](const std::string& id) -> std::optional<std::string> {
        const auto recording = recordings ? recordings->recording(id) : std::nullopt;
        return recording ? std::optional(recording->transcript) : std::nullopt;
    };

    CorvelleUI::ZibboViewModel::Services services;
    services.loadMessagePage = [chats](const std::string& id, const std::optional<Store::ChatPageCursor>& before,
                                   std::int64_t limit) { return chats->messagePage(id, before, limit); };
    services.loadConversation = [chats](const std::string& id) { return chats->conversation(id); };
    // A store that refuses the conversation still gives its id: the engine's writes to it fail
    // in turn and the turn ends as failed.
    services.createConversation = [chats] {
        const auto id = Support::newUuidString();
        try {
            chats->createConversation(id, Support::Date::now());
        } catch (const std::exception& error) {
            Support::Log::error("Corvelle assistant: conversation not stored reason={}", error.what());
        }
        return id;
    };
    services.renameConversation = [chats](const std::string& id, const std::string& title) {
        try {
            chats->renameConversation(id, title);
        } catch (const std::exception& error) {
            Support::Log::error("Corvelle assistant: conversation not renamed reason={}", error.what());
        }
    };
    services.loadConversationPage
        = [chats](const Store::ConversationPageRequest& request) { return chats->conversationPage(request); };
    services.countConversations
        = [chats](const Store::ConversationFilter& filter) { return chats->conversationCount(filter); };
    services.deleteConversation = [chats](const std::string& id) { chats->deleteConversation(id); };
    services.loadFolders = [chats] { return chats->chatFolders(); };
    services.createFolderRow = [chats](const std::string& id, const std::string& name) {
        chats->createChatFolder(id, name, Support::Date::now());
    };
    services.renameFolderRow
        = [chats](const std::string& id, const std::string& name) { chats->renameChatFolder(id, name); };
    services.deleteFolderRow = [chats](const std::string& id) { chats->deleteChatFolder(id); };
    services.assignFolderRow = [chats](const std::string& id, const std::optional<std::string>& folderID) {
        chats->moveConversation(id, folderID);
    };
    services.sendMessage = [engine](const std::string& id, const std::string& question,
                               const std::optional<std::string>& liveContext,
                               const std::function<void(std::string_view)>& status, std::stop_token stop) {
        engine->send(id, question, liveContext, status, stop);
    };
    services.ensureTitle = [engine](const std::string& id, std::stop_token stop) { engine->ensureTitle(id, stop); };
    if (inCall) {
        services.liveContext = dependencies_.liveCallContext;
        services.liveLabel = dependencies_.liveCallLabel;
    }
    services.onOpenSource = dependencies_.openSource;
    services.copyText = dependencies_.copyText;
    services.exportTo = writeAtomically;
    services.executor = dependencies_.executor;
    services.mainQueue = dependencies_.mainQueue;
    auto model = quickViews().makeAssistantModel(std::move(actions), std::move(services));
    *made = model;
    return model;
}

bool AssistantArea::saveAssistantNote(const std::string& title, const std::string& body) const
{
    if (!dependencies_.recordings) {
        return false;
    }
    const auto now = Support::Date::now();
    AppCore::Recording note;
    note.id = Support::newUuidString();
    note.kind = AppCore::Recording::Kind::note;
    note.transcript = body;
    note.createdAt = now;
    note.updatedAt = now;
    note.title = title;
    try {
        dependencies_.recordings->saveRecording(note);
        return true;
    } catch (const std::exception& error) {
        // The card keeps the draft and says it was not saved.
        Support::Log::error("Corvelle assistant: note not stored reason={}", error.what());
        return false;
    }
}

bool AssistantArea::registerHotkey()
{
    const auto flags = dependencies_.flags;
    const auto chosen = DictationCore::zibboChordChoice([flags](const std::string& flag) {
        try {
            return flags && flags->isFlagSet(flag);
        } catch (const std::exception&) {
            // A flag that cannot be read counts as not set.
            return false;
        }
    });
    return chord_->registerChord(chosen);
}

void AssistantArea::unregisterHotkey()
{
    chord_->unregister();
}

bool AssistantArea::applyZibboChord(DictationCore::ZibboChord chord)
{
    return chord_->applyChord(chord);
}

void AssistantArea::talkToZibbo(CallRoad::SurfaceRequest request)
{
    if (dependencies_.openCallSurface) {
        dependencies_.openCallSurface(request);
    }
}

void AssistantArea::openSurfaceOnTripleClick()
{
    talkToZibbo(CallRoad::SurfaceRequest::tripleClick);
}

void AssistantArea::toggleOverlay()
{
    if (!dependencies_.overlays) {
        return;
    }
    const auto& overlay = dependencies_.overlays->assistant();
    if (overlay->panel()) {
        overlay->closePanel();
    } else {
        overlayModel();
        overlay->show();
    }
}

void AssistantArea::openOverlay()
{
    if (dependencies_.overlays) {
        overlayModel();
        dependencies_.overlays->assistant()->show();
    }
}

void AssistantArea::endOverlayPerch()
{
    if (dependencies_.overlays) {
        dependencies_.overlays->assistant()->endPerch();
    }
}

void AssistantArea::refreshAssistantViews()
{
    for (const auto& model : { hubModel_, overlayModel_, askModel_ }) {
        if (model) {
            model->refreshLiveLabel();
        }
    }
}

void AssistantArea::registerHubPage(CorvelleUI::HubPages& pages)
{
    std::weak_ptr<AssistantArea> weak = weak_from_this();
    pages.add(CorvelleUI::HubSection::zibbo,
        CorvelleUI::HubPages::Page {
            .view = QUrl(QStringLiteral("qrc:/CorvelleUI/Assistant/ZibboView.qml")),
            .makeModel = {},
            .onScreen =
                [weak] {
                    if (const auto self = weak.lock()) {
                        self->hubModel()->reload();
                    }
                },
            // The registry keeps the model it was handed, so that the page's view, which goes
            // with the hub's window before the registry, never outlives its model's bindings.
            // Parented to the registry, the model is never the QML engine's to collect; this
            // closure, a member of the registry, deletes it before the registry's children go.
            .sharedModel = [weak, registry = QPointer<CorvelleUI::HubPages>(&pages),
                               kept = std::make_shared<std::shared_ptr<CorvelleUI::ZibboChatModel>>()]() -> QObject* {
                if (!*kept) {
                    if (const auto self = weak.lock()) {
                        *kept = self->hubModel();
                        (*kept)->viewObject()->setParent(registry.data());
                    }
                }
                return *kept ? (*kept)->viewObject() : nullptr;
            },
        });
}

void AssistantArea::answerOpenQuestion(const std::function<void()>& openAskTab)
{
    if (openAskTab) {
        openAskTab();
    }
    askModel()->sendQuestion(CorvelleUI::CallQuickAsks::answer().prompt);
}

void AssistantArea::openConversationInHub(const std::optional<std::string>& conversationID)
{
    if (conversationID) {
        hubModel()->selectConversation(*conversationID);
    }
    if (dependencies_.showHubAssistant) {
        dependencies_.showHubAssistant();
    }
}

} // namespace CorvelleApp
