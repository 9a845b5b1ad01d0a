#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Assistant/ZibboChatRowsModel.h"
#include "CorvelleUI/Assistant/ZibboServices.h"
#include "Store/ChatRecords.h"

namespace CorvelleUI {

// The messages of the conversation shown and their rows: the pages loaded so far, the page
// before them on asking, and what is done with one message or all of them (copy, open a cited
// recording, export as Markdown).
//
// Main thread only, like the chat's model that owns it; the store and the file writer run on the
// executor and their results come back through the main queue while this instance lives. A
// page of older messages lands only if the conversation and its first message are still the
// ones it was asked for, and any load of the newest page forgets it.
class ZibboTranscript : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The assistant's transcript is made by its view model")
    Q_PROPERTY(CorvelleUI::ZibboChatRowsModel* chatRows READ chatRows CONSTANT)
    // The conversation has messages older than the ones loaded.
    Q_PROPERTY(bool hasOlderMessages READ hasOlderMessages NOTIFY hasOlderMessagesChanged)

public:
    static constexpr const char* exportFailedText = "Couldn't save the conversation.";
    // Messages loaded at a time: the newest when a conversation is shown, older ones on asking.
    static constexpr std::int64_t messagePageSize = 100;

    // What the transcript reads of the chat around it.
    struct Hooks {
        std::function<std::optional<std::string>()> selectedID;
        // The header's title, which the export and its file name carry.
        std::function<std::string()> selectedTitle;
        // Wraps every change of the messages, so that the chat can tell what it changed.
        std::function<void(const std::function<void()>&)> changingMessages;
    };

    ZibboTranscript(const ZibboServices& services, Hooks hooks, QObject* parent = nullptr);
    ~ZibboTranscript() override;

    const std::vector<Store::ZibboMessage>& messages() const { return messages_; }
    // The rows follow; the clock and calendar are read for their time labels.
    void setMessages(std::vector<Store::ZibboMessage> messages);
    // The question shown before its conversation was stored belongs to `id` now.
    void adoptConversation(const std::string& id);
    ZibboChatRowsModel* chatRows() { return &rows_; }

    bool hasOlderMessages() const { return hasOlderMessages_; }
    void setHasOlderMessages(bool older);
    // A page of older messages still under way lands nowhere.
    void forgetOlderLoad();
    // The list was scrolled to its top: the page of messages before the first one shown.
    Q_INVOKABLE void loadOlderMessages();

    // Puts the message's text on the clipboard; false for an unknown id or a refusing clipboard.
    Q_INVOKABLE bool copyMessage(const QString& messageID);
    // Opens the message's cited recording at `index`; nothing for an unknown one.
    Q_INVOKABLE void openSource(const QString& messageID, int index);
    // The conversation as Markdown, written to a local file off the UI thread; false (with the
    // cause logged) when the address is not a local file. A write that fails afterwards is
    // logged and told by exportFailed.
    Q_INVOKABLE bool exportConversation(const QUrl& file);
    // The name the save dialog proposes: the title made safe, with ".md".
    Q_INVOKABLE QString exportFileName() const;

Q_SIGNALS:
    void hasOlderMessagesChanged();
    // The export's file could not be written.
    void exportFailed();

private:
    struct Lifetime;
    const Store::ZibboMessage* find(const QString& messageID) const;

    const ZibboServices& services_;
    Hooks hooks_;
    std::shared_ptr<Lifetime> lifetime_;
    std::vector<Store::ZibboMessage> messages_;
    ZibboChatRowsModel rows_;
    bool hasOlderMessages_ = false;
    bool loadingOlder_ = false;
};

} // namespace CorvelleUI
