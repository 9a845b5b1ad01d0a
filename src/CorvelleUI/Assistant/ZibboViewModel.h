#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Assistant/ZibboChatModel.h"
#include "CorvelleUI/Assistant/ZibboChatRowsModel.h"
#include "CorvelleUI/Assistant/ZibboConversationList.h"
#include "CorvelleUI/Assistant/ZibboDrafts.h"
#include "CorvelleUI/Assistant/ZibboServices.h"
#include "CorvelleUI/Assistant/ZibboTranscript.h"
#include "Store/ChatRecords.h"
#include "Store/ChatStoring.h"
#include "Support/Date.h"
#include "Support/Executor.h"
#include "Support/Observable.h"

namespace Support {
class MainQueue;
}

namespace CorvelleUI {

// The state behind an assistant chat: the selected conversation and its rows, the reply phase
// with its status texts, the reply to reveal, sending a question through the engine; the
// messages shown with their older pages, copy and export, which `transcript` holds; the
// conversation list with its folders, which `list` holds; and the drafts a reply proposes, which
// `drafts` carries out.
//
// Main thread only: every member is called there and every signal is emitted there. The draft
// closures and the main-thread services are called there, synchronously; the store and engine
// services run on the executor, and their results come back through the main queue to this
// instance while it lives (a later load of the messages wins over an earlier one). A running
// turn is asked to stop when the instance goes.
class ZibboViewModel : public QObject, public ZibboChatModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The assistant's view model is made by the application")
    // The drafts the replies propose: the ids saved, committed and dismissed, the user's own
    // address, the cards' state and the reduce-motion setting the cards follow.
    Q_PROPERTY(CorvelleUI::ZibboDrafts* drafts READ drafts CONSTANT)
    // Empty for a new chat that is not stored yet.
    Q_PROPERTY(QString selectedID READ selectedIDText NOTIFY selectedIDChanged)
    // While a turn runs: true, with the engine's latest status text ("Thinking…" first).
    Q_PROPERTY(bool thinking READ thinking NOTIFY phaseChanged)
    Q_PROPERTY(QString phaseStatus READ phaseStatus NOTIFY phaseChanged)
    // The reply whose reveal is to play; the pane writes "" when its reveal is over.
    Q_PROPERTY(QString revealingMessageID READ revealingMessageIDText WRITE setRevealingMessageIDText NOTIFY
            revealingMessageIDChanged)
    // The messages shown, their rows and older pages; copy, open source and export.
    Q_PROPERTY(CorvelleUI::ZibboTranscript* transcript READ transcript CONSTANT)
    // Nothing selected, or the selected conversation has no message.
    Q_PROPERTY(bool isEmptyChat READ isEmptyChat NOTIFY emptyChatChanged)
    // The selected conversation's title, or "New conversation".
    Q_PROPERTY(QString selectedTitle READ selectedTitleText NOTIFY selectedTitleChanged)
    // The call being recorded ("Zoom · 3:07"), for the live-call banner; empty when none.
    Q_PROPERTY(QString liveLabel READ liveLabelText NOTIFY liveLabelChanged)
    // A question of a failed turn that the store does not hold: handed back to the composer.
    Q_PROPERTY(QString unsentQuestion READ unsentQuestion NOTIFY unsentQuestionChanged)
    // The conversation list with its filters and folders.
    Q_PROPERTY(CorvelleUI::ZibboConversationList* list READ list CONSTANT)

public:
    static constexpr const char* thinkingText = "Thinking…";
    static constexpr const char* newConversationTitle = "New conversation";
    static constexpr const char* liveCallTitle = "Live call";

    using Services = ZibboServices;

    // The closures that carry out the drafts; see ZibboDrafts.
    using DraftActions = ZibboDrafts::Actions;

    explicit ZibboViewModel(DraftActions actions, QObject* parent = nullptr);
    ZibboViewModel(DraftActions actions, Services services, QObject* parent = nullptr);
    ~ZibboViewModel() override;

    // ---- The chat (ZibboViewModelChat.cpp) ----

    // ZibboChatModel.
    std::optional<std::string> selectedID() const override { return selectedID_; }
    ZibboPhase phase() const override { return phase_.value(); }
    std::optional<std::string> revealingMessageID() const override { return revealing_.value(); }
    Support::Subscription observePhase(std::function<void(const ZibboPhase&)> changed) override;
    Support::Subscription observeRevealingMessageID(
        std::function<void(const std::optional<std::string>&)> changed) override;
    // Selects the conversation and loads its messages; the same one again changes nothing.
    void selectConversation(const std::string& id) override;
    // Leaves the conversation for an empty chat that is stored with its first question.
    Q_INVOKABLE void startNewChat() override;
    QObject* viewObject() override { return this; }

    Q_INVOKABLE void selectConversation(const QString& id) { selectConversation(id.toStdString()); }
    // Starts one turn with the question; false when it is blank or a turn is running (the
    // question is dropped then).
    Q_INVOKABLE bool send(const QString& question);
    bool sendQuestion(const std::string& question) override { return send(QString::fromStdString(question)); }
    // Loads the selected conversation's messages again; a new chat has none.
    Q_INVOKABLE void reloadMessages();
    // The reveal is over.
    Q_INVOKABLE void finishReveal();
    // The live label may have changed (a call started, stopped or ticked).
    Q_INVOKABLE void refreshLiveLabel() override;

    // The messages shown and what is done with them.
    ZibboTranscript* transcript() { return &transcript_; }
    bool thinking() const { return phase_.value().thinking; }
    QString phaseStatus() const { return QString::fromStdString(phase_.value().status); }
    QString selectedIDText() const { return QString::fromStdString(selectedID_.value_or("")); }
    QString revealingMessageIDText() const { return QString::fromStdString(revealing_.value().value_or("")); }
    void setRevealingMessageIDText(const QString& id);
    bool isEmptyChat() const { return !selectedID_ || transcript_.messages().empty(); }
    std::string selectedTitle() const;
    QString selectedTitleText() const { return QString::fromStdString(selectedTitle()); }
    QString liveLabelText() const;
    QString unsentQuestion() const { return unsentQuestion_; }

    // Reads the folders, the list and the selected conversation's messages again.
    Q_INVOKABLE void reload() override;
    // Stores a new conversation ("Live call" while a call is recorded), puts the list's date
    // filter back to every date and selects the conversation once stored (unless another was
    // chosen meanwhile); the folder filter stays, so it may be selected without being listed.
    Q_INVOKABLE void newConversation();

    // The conversations, their filters and the folders.
    ZibboConversationList* list() { return &list_; }
    const ZibboConversationList& list() const { return list_; }

    // Which message of a freshly loaded list is revealed: the last one when it is a reply that is
    // not the model-failure text.
    static std::optional<std::string> revealCandidate(const std::vector<Store::ZibboMessage>& messages);

    ZibboDrafts* drafts() { return &drafts_; }
    // The e-mail or event draft did not reach the mail client or calendar after all.
    void draftActionFailed(const std::string& draftID) override { drafts_.draftActionFailed(draftID); }

Q_SIGNALS:
    void selectedIDChanged();
    void phaseChanged();
    void revealingMessageIDChanged();
    void emptyChatChanged();
    void selectedTitleChanged();
    void liveLabelChanged();
    void unsentQuestionChanged();

private:
    struct Lifetime;
    struct Loaded;
    void setPhase(ZibboPhase phase);
    void setRevealing(std::optional<std::string> id);
    void setSelected(std::optional<std::string> id);
    void setSelectedConversation(std::optional<Store::ChatConversation> conversation);
    void setUnsentQuestion(const QString& question);
    // Loads the selected conversation; `then` runs on the main thread after the result landed,
    // when this load is still the latest.
    void loadSelected(std::function<void()> then = {});
    void runTurn(std::optional<std::string> conversationID, std::string question,
        std::optional<std::string> liveContext, bool titledLive);
    void conversationCreated(const std::string& id);
    void turnEnded(const std::string& conversationID, const std::string& question, bool succeeded);
    void titleTurn(const std::string& conversationID);
    Support::Date now() const;

    Services services_;
    std::shared_ptr<Lifetime> lifetime_;
    std::optional<std::string> selectedID_;
    std::optional<Store::ChatConversation> selectedConversation_;
    ZibboTranscript transcript_;
    Support::Observable<ZibboPhase> phase_;
    Support::Observable<std::optional<std::string>> revealing_;
    QString unsentQuestion_;
    // A first question is creating the conversation it goes to; a selection ends the wait.
    bool awaitingCreatedConversation_ = false;
    // The id of the question shown before the store had it.
    std::string localMessageID_;
    Support::TaskHandle turn_;
    ZibboDrafts drafts_;

    ZibboConversationList list_;
};

} // namespace CorvelleUI
