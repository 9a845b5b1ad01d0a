#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// Puts text on the desktop's clipboard as plain text, replacing what was there; answers whether
// the clipboard took it. Main thread.
using RecoveryPasteboard = std::function<bool(const std::string& text)>;

// The recovery panel's model: dictated text that no field took, offered for copying. A copy
// writes the clipboard once: on success the model shows "Copied" and asks, through `afterDelay`,
// for `onClose` 0.8 s later (an action that does nothing once the model is gone); on failure it
// shows the error line and calls `onCopyFailed` at once, and the button stays for another try.
// Main thread only.
class DictationRecoveryViewModel : public QObject, public std::enable_shared_from_this<DictationRecoveryViewModel> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its panel")
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString header READ header CONSTANT)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
    Q_PROPERTY(bool copyFailed READ copyFailed NOTIFY copyFailedChanged)

public:
    static constexpr double closeDelaySeconds = 0.8;
    static constexpr double minimumTextAreaHeight = 18;
    static constexpr double maximumTextAreaHeight = 108;

    using AfterDelay = std::function<void(double seconds, std::function<void()> action)>;

    // The header over text an insert failed to put in place.
    static constexpr const char* failedInsertHeader = "Couldn't paste it here.";
    // The headers over a take's text that the field did get, or got only part of: each names
    // what happened.
    static constexpr const char* oneLineHeader = "Typed on one line — here it is with its line breaks.";
    static constexpr const char* notSavedHeader = "Not saved to your library.";
    static constexpr const char* focusMovedHeader = "Stopped when the focus moved.";
    static constexpr const char* screenfulHeader = "Stopped after a screenful of typing — here's the rest.";
    static constexpr const char* supersededHeader = "Not typed — a newer take began.";
    static constexpr const char* restOfTakeHeader = "A newer take began — here's the rest of this one.";
    // The header over a clean-up's reply that was not typed (the spoken words were).
    static constexpr const char* refusedCleanupHeader = "The clean-up's version — not typed.";
    // The header over a take whose typing stopped before a character the window cannot take:
    // "Couldn't type “🚀” here."
    static std::string untypableHeader(const std::string& character);
    // The header over the text of a saved take transcribed again, which was never meant for the
    // field in front.
    static constexpr const char* savedTakeHeader = "Here's your saved take.";
    static constexpr const char* savedTakesHeader = "Here are your saved takes.";
    // The header over a call edit the library could not save.
    static constexpr const char* unsavedHeader = "Here's what couldn't be saved.";

    static std::shared_ptr<DictationRecoveryViewModel> create(std::string text, RecoveryPasteboard pasteboard,
        AfterDelay afterDelay, std::function<void()> onClose, std::function<void()> onCopyFailed,
        std::string header = failedInsertHeader);

    QString text() const { return text_; }
    QString header() const { return header_; }
    const std::string& plainText() const { return plain_; }
    bool copied() const { return copied_; }
    bool copyFailed() const { return copyFailed_; }

    // The copy button's action.
    Q_INVOKABLE void copy();
    // The close cross's action.
    Q_INVOKABLE void close();
    // The text area's height for a text measuring `measured` (12 px font, 272 wide): rounded up,
    // plus 4, between 18 and 108.
    Q_INVOKABLE static qreal textAreaHeight(qreal measured);

Q_SIGNALS:
    void copiedChanged();
    void copyFailedChanged();

private:
    DictationRecoveryViewModel(std::string text, RecoveryPasteboard pasteboard, AfterDelay afterDelay,
        std::function<void()> onClose, std::function<void()> onCopyFailed, std::string header);

    std::string plain_;
    QString text_;
    QString header_;
    RecoveryPasteboard pasteboard_;
    AfterDelay afterDelay_;
    std::function<void()> onClose_;
    std::function<void()> onCopyFailed_;
    bool copied_ = false;
    bool copyFailed_ = false;
};

} // namespace CorvelleUI
