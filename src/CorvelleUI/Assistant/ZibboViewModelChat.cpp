// The assistant's view model: selection, loading the messages shown, one turn at a time
// through the engine, the reveal, and what the conversation list asks of it.
#include "CorvelleUI/Assistant/ZibboViewModel.h"
#include "CorvelleUI/Assistant/ZibboViewModelLifetime.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <QQmlEngine>

#include "Support/AsyncFlow.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"
#include "Support/Text.h"
#include "Support/Uuid.h"

namespace CorvelleUI {

struct ZibboViewModel::Loaded {
    std::vector<Store::ZibboMessage> messages;
    std::optional<Store::ChatConversation> conversation;
    std::optional<std::string> failure;
};

namespace {

struct TurnOutcome {
    std::string conversationID;
    std::optional<std::string> failure;
};

} // namespace

ZibboViewModel::ZibboViewModel(DraftActions actions, Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , lifetime_(std::make_shared<Lifetime>(Lifetime { this, {}, {} }))
    , transcript_(services_,
          ZibboTranscript::Hooks {
              .selectedID = [this] { return selectedID_; },
              .selectedTitle = [this] { return selectedTitle(); },
              .changingMessages =
                  [this](const std::function<void()>& change) {
                      const bool wasEmpty = isEmptyChat();
                      change();
                      if (wasEmpty != isEmptyChat()) {
                          Q_EMIT emptyChatChanged();
                      }
                  },
          },
          this)
    , drafts_(std::move(actions), services_.executor, services_.mainQueue, this)
    , list_(services_,
          ZibboConversationList::Hooks {
              .selectedID = [this] { return selectedID_; },
              .select =
                  [this](std::optional<std::string> next) {
                      awaitingCreatedConversation_ = false;
                      setUnsentQuestion({});
                      setSelected(std::move(next));
                  },
              .changingFilters =
                  [this](const std::function<void()>& change) {
                      const auto oldTitle = selectedTitle();
                      change();
                      if (oldTitle != selectedTitle()) {
                          Q_EMIT selectedTitleChanged();
                      }
                  },
              .selectedRead =
                  [this](std::optional<Store::ChatConversation> conversation) {
                      setSelectedConversation(std::move(conversation));
                  },
              .deleting = [this] { setRevealing(std::nullopt); },
              .deleted = [this] { reloadMessages(); },
          },
          this)
{
    QQmlEngine::setObjectOwnership(&drafts_, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(&list_, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(&transcript_, QQmlEngine::CppOwnership);
}

Support::Date ZibboViewModel::now() const
{
    return services_.now ? services_.now() : Support::Date::now();
}

Support::Subscription ZibboViewModel::observePhase(std::function<void(const ZibboPhase&)> changed)
{
    return phase_.subscribe(std::move(changed));
}

Support::Subscription ZibboViewModel::observeRevealingMessageID(
    std::function<void(const std::optional<std::string>&)> changed)
{
    return revealing_.subscribe(std::move(changed));
}

void ZibboViewModel::setPhase(ZibboPhase phase)
{
    if (phase_.value() == phase) {
        return;
    }
    phase_.set(std::move(phase));
    Q_EMIT phaseChanged();
}

void ZibboViewModel::setRevealing(std::optional<std::string> id)
{
    if (revealing_.value() == id) {
        return;
    }
    revealing_.set(std::move(id));
    Q_EMIT revealingMessageIDChanged();
}

void ZibboViewModel::setRevealingMessageIDText(const QString& id)
{
    setRevealing(id.isEmpty() ? std::nullopt : std::optional(id.toStdString()));
}

void ZibboViewModel::finishReveal()
{
    setRevealing(std::nullopt);
}

void ZibboViewModel::setSelected(std::optional<std::string> id)
{
    if (id == selectedID_) {
        return;
    }
    const bool wasEmpty = isEmptyChat();
    const auto oldTitle = selectedTitle();
    selectedID_ = std::move(id);
    if (!selectedID_ || (selectedConversation_ && selectedConversation_->id != *selectedID_)) {
        selectedConversation_.reset();
    }
    Q_EMIT selectedIDChanged();
    list_.refreshRows();
    if (wasEmpty != isEmptyChat()) {
        Q_EMIT emptyChatChanged();
    }
    if (oldTitle != selectedTitle()) {
        Q_EMIT selectedTitleChanged();
    }
}

void ZibboViewModel::setSelectedConversation(std::optional<Store::ChatConversation> conversation)
{
    const auto oldTitle = selectedTitle();
    selectedConversation_ = std::move(conversation);
    if (oldTitle != selectedTitle()) {
        Q_EMIT selectedTitleChanged();
    }
}

void ZibboViewModel::setUnsentQuestion(const QString& question)
{
    if (question == unsentQuestion_) {
        return;
    }
    unsentQuestion_ = question;
    Q_EMIT unsentQuestionChanged();
}

std::string ZibboViewModel::selectedTitle() const
{
    // The list's filters hold for the header too: a conversation they hide has no title here.
    if (selectedID_ && selectedConversation_ && selectedConversation_->id == *selectedID_
        && selectedConversation_->title && list_.passesFilter(*selectedConversation_)) {
        return *selectedConversation_->title;
    }
    return newConversationTitle;
}

QString ZibboViewModel::liveLabelText() const
{
    const auto label = services_.liveLabel ? services_.liveLabel() : std::nullopt;
    return QString::fromStdString(label.value_or(""));
}

void ZibboViewModel::refreshLiveLabel()
{
    Q_EMIT liveLabelChanged();
}

void ZibboViewModel::selectConversation(const std::string& id)
{
    if (selectedID_ == id) {
        return;
    }
    awaitingCreatedConversation_ = false;
    setUnsentQuestion({});
    setRevealing(std::nullopt);
    setSelected(id);
    reloadMessages();
}

void ZibboViewModel::startNewChat()
{
    awaitingCreatedConversation_ = false;
    setUnsentQuestion({});
    setRevealing(std::nullopt);
    setSelected(std::nullopt);
    // A load still under way for the conversation left behind lands nowhere.
    lifetime_->selection.next();
    transcript_.setMessages({});
}

void ZibboViewModel::reloadMessages()
{
    loadSelected();
}

void ZibboViewModel::reload()
{
    setRevealing(std::nullopt);
    list_.queueJob({}, true);
    reloadMessages();
}

void ZibboViewModel::newConversation()
{
    setRevealing(std::nullopt);
    awaitingCreatedConversation_ = false;
    setUnsentQuestion({});
    // A choice made before the conversation is stored wins over it.
    const auto request = lifetime_->selection.next();
    const bool titledLive = services_.liveLabel && services_.liveLabel().has_value();
    auto created = std::make_shared<std::string>();
    // The filter goes back to every date before the read that lists the new conversation.
    list_.showAllDates();
    list_.queueJob(
        [created, titledLive, create = services_.createConversation, rename = services_.renameConversation] {
            if (!create) {
                throw std::runtime_error("no conversation store");
            }
            *created = create();
            if (titledLive && rename) {
                rename(*created, liveCallTitle);
            }
        },
        false,
        [this, created, request](const ZibboConversationList::Read& read) {
            if (read.failure || created->empty() || !lifetime_->selection.isCurrent(request)) {
                return;
            }
            setSelected(*created);
            transcript_.setHasOlderMessages(false);
            transcript_.setMessages({});
            // Its title ("Live call" or none) for the header.
            reloadMessages();
        });
}

void ZibboViewModel::loadSelected(std::function<void()> then)
{
    transcript_.forgetOlderLoad();
    if (!selectedID_) {
        lifetime_->selection.next();
        transcript_.setHasOlderMessages(false);
        transcript_.setMessages({});
        if (then) {
            then();
        }
        return;
    }
    if (!services_.executor || !services_.mainQueue) {
        if (then) {
            then();
        }
        return;
    }
    const std::string id = *selectedID_;
    Support::AsyncFlow(services_.executor, services_.mainQueue)
        .runLatest(
            lifetime_, &Lifetime::selection,
            [id, loadMessages = services_.loadMessagePage, loadConversation = services_.loadConversation](
                std::stop_token) {
                Loaded loaded;
                try {
                    if (loadMessages) {
                        loaded.messages = loadMessages(id, std::nullopt, ZibboTranscript::messagePageSize);
                    }
                    if (loadConversation) {
                        loaded.conversation = loadConversation(id);
                    }
                } catch (const std::exception& error) {
                    loaded.failure = error.what();
                }
                return loaded;
            },
            [id, then = std::move(then)](Lifetime& lifetime, Loaded loaded) {
                auto& model = *lifetime.model;
                if (model.selectedID_ != id) {
                    return;
                }
                if (loaded.failure) {
                    Support::Log::error(
                        "Corvelle assistant: messages not loaded conversation={} reason={}", id, *loaded.failure);
                    // What the store could not give is not shown as gone: the stored rows stay,
                    // only the question not yet answered is dropped from them.
                    auto kept = model.transcript_.messages();
                    std::erase_if(
                        kept, [&](const Store::ZibboMessage& message) { return message.conversationID != id; });
                    model.transcript_.setMessages(std::move(kept));
                } else {
                    // The older pages already shown stay above the newest page.
                    auto messages = std::move(loaded.messages);
                    const bool full = static_cast<std::int64_t>(messages.size()) == ZibboTranscript::messagePageSize;
                    bool olderShown = false;
                    const auto& shownNow = model.transcript_.messages();
                    if (full && !shownNow.empty()) {
                        const auto first = std::find_if(shownNow.begin(), shownNow.end(),
                            [&](const Store::ZibboMessage& shown) { return shown.id == messages.front().id; });
                        if (first != shownNow.end() && first != shownNow.begin()) {
                            messages.insert(messages.begin(), shownNow.begin(), first);
                            olderShown = true;
                        }
                    }
                    if (!olderShown) {
                        model.transcript_.setHasOlderMessages(full);
                    }
                    model.transcript_.setMessages(std::move(messages));
                    model.setSelectedConversation(std::move(loaded.conversation));
                }
                if (then) {
                    then();
                }
            });
}

std::optional<std::string> ZibboViewModel::revealCandidate(const std::vector<Store::ZibboMessage>& messages)
{
    if (messages.empty()) {
        return std::nullopt;
    }
    const auto& last = messages.back();
    if (last.role != Store::ZibboMessage::Role::assistant || last.content == ZibboChatRows::unreachableReplyText) {
        return std::nullopt;
    }
    return last.id;
}

bool ZibboViewModel::send(const QString& text)
{
    const std::string question = Support::Text::trimmed(text.toStdString());
    if (question.empty() || phase_.value().thinking) {
        return false;
    }
    setUnsentQuestion({});
    setRevealing(std::nullopt);
    const auto conversationID = selectedID_;
    const bool titledLive = !conversationID && services_.liveLabel && services_.liveLabel().has_value();
    awaitingCreatedConversation_ = !conversationID;
    // Read once: the turn keeps the context of the moment it was asked.
    auto liveContext = services_.liveContext ? services_.liveContext() : std::nullopt;

    auto messages = transcript_.messages();
    localMessageID_ = Support::newUuidString();
    messages.push_back(Store::ZibboMessage { .id = localMessageID_,
        .conversationID = conversationID.value_or(""),
        .role = Store::ZibboMessage::Role::user,
        .content = question,
        .createdAt = now(),
        .sources = {} });
    transcript_.setMessages(std::move(messages));
    setPhase(ZibboPhase::thinkingWith(thinkingText));
    runTurn(conversationID, question, std::move(liveContext), titledLive);
    return true;
}

void ZibboViewModel::runTurn(std::optional<std::string> conversationID, std::string question,
    std::optional<std::string> liveContext, bool titledLive)
{
    if (!services_.executor || !services_.mainQueue) {
        turnEnded(conversationID.value_or(""), question, false);
        return;
    }
    std::weak_ptr<Lifetime> weak = lifetime_;
    auto created = Support::onMainQueue(services_.mainQueue,
        Support::weakly(weak, [](Lifetime& lifetime, const std::string& id) {
            lifetime.model->conversationCreated(id);
        }));
    auto thinking = Support::onMainQueue(services_.mainQueue,
        Support::weakly(weak, [](Lifetime& lifetime, const std::string& status) {
            if (lifetime.model->thinking()) {
                lifetime.model->setPhase(ZibboPhase::thinkingWith(status));
            }
        }));
    auto work
        = [created, thinking, conversationID, question, liveContext = std::move(liveContext), titledLive,
              createConversation = services_.createConversation, renameConversation = services_.renameConversation,
              sendMessage = services_.sendMessage](std::stop_token stop) {
              TurnOutcome outcome { conversationID.value_or(""), std::nullopt };
              try {
                  if (!conversationID) {
                      if (!createConversation) {
                          throw std::runtime_error("no conversation store");
                      }
                      outcome.conversationID = createConversation();
                      if (titledLive && renameConversation) {
                          renameConversation(outcome.conversationID, liveCallTitle);
                      }
                      created(outcome.conversationID);
                  }
                  if (!sendMessage) {
                      throw std::runtime_error("no assistant engine");
                  }
                  sendMessage(
                      outcome.conversationID, question, liveContext,
                      [thinking](std::string_view status) { thinking(std::string(status)); },
                      stop);
              } catch (const std::exception& error) {
                  outcome.failure = error.what();
              }
              return outcome;
          };
    turn_ = Support::AsyncFlow(services_.executor, services_.mainQueue)
                .runWeakly(lifetime_, std::move(work), [question](Lifetime& lifetime, TurnOutcome outcome) {
                    if (outcome.failure) {
                        Support::Log::error("Corvelle assistant: turn failed conversation={} reason={}",
                            outcome.conversationID.empty() ? "none" : outcome.conversationID, *outcome.failure);
                    }
                    lifetime.model->turnEnded(outcome.conversationID, question, !outcome.failure);
                });
}

void ZibboViewModel::conversationCreated(const std::string& id)
{
    if (!awaitingCreatedConversation_) {
        return;
    }
    awaitingCreatedConversation_ = false;
    setSelected(id);
    transcript_.adoptConversation(id);
}

void ZibboViewModel::turnEnded(const std::string& conversationID, const std::string& question, bool succeeded)
{
    awaitingCreatedConversation_ = false;
    setPhase(ZibboPhase::idle());
    // The turn stored its question (and maybe its conversation): the list moves it up.
    list_.refreshIfLoaded();
    std::weak_ptr<Lifetime> weak = lifetime_;
    loadSelected([weak, conversationID, question, succeeded] {
        const auto lifetime = weak.lock();
        if (!lifetime) {
            return;
        }
        auto& model = *lifetime->model;
        if (!succeeded) {
            // A question the store did not keep goes back to the composer instead of vanishing.
            const auto local = model.localMessageID_;
            const auto& shownNow = model.transcript_.messages();
            const bool kept = std::any_of(shownNow.begin(), shownNow.end(), [&](const auto& message) {
                return message.id != local && message.role == Store::ZibboMessage::Role::user
                    && message.content == question;
            });
            if (!kept && (!model.selectedID_ || *model.selectedID_ == conversationID)) {
                auto shown = model.transcript_.messages();
                std::erase_if(shown, [&](const Store::ZibboMessage& message) { return message.id == local; });
                if (shown.size() != shownNow.size()) {
                    model.transcript_.setMessages(std::move(shown));
                }
                model.setUnsentQuestion(QString::fromStdString(question));
            }
            return;
        }
        model.setRevealing(revealCandidate(model.transcript_.messages()));
        model.titleTurn(conversationID);
    });
}

void ZibboViewModel::titleTurn(const std::string& conversationID)
{
    if (!services_.executor || !services_.mainQueue || !services_.ensureTitle) {
        return;
    }
    Support::AsyncFlow(services_.executor, services_.mainQueue)
        .runLatest(
            lifetime_, &Lifetime::title,
            [conversationID, ensureTitle = services_.ensureTitle, loadConversation = services_.loadConversation](
                std::stop_token stop) -> std::optional<Store::ChatConversation> {
                ensureTitle(conversationID, stop);
                try {
                    return loadConversation ? loadConversation(conversationID) : std::nullopt;
                } catch (const std::exception& error) {
                    Support::Log::error(
                        "Corvelle assistant: title not read conversation={} reason={}", conversationID, error.what());
                    return std::nullopt;
                }
            },
            [](Lifetime& lifetime, std::optional<Store::ChatConversation> conversation) {
                auto& model = *lifetime.model;
                if (conversation && model.selectedID_ == conversation->id) {
                    model.setSelectedConversation(std::move(conversation));
                }
                model.list_.refreshIfLoaded();
            });
}

} // namespace CorvelleUI
