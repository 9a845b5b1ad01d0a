#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// The application's call flow as the calls page shows it: recording with its seconds,
// processing with a label, a failure with its message, or idle. Equal when the case and its
// value are.
struct CallsPhase {
    Q_GADGET
    QML_VALUE_TYPE(callsPhase)
    Q_PROPERTY(Kind kind MEMBER kind CONSTANT)
    Q_PROPERTY(int seconds MEMBER seconds CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(bool isRecording READ isRecording CONSTANT)
    Q_PROPERTY(bool isProcessing READ isProcessing CONSTANT)
    Q_PROPERTY(bool isFailed READ isFailed CONSTANT)
    Q_PROPERTY(bool isIdle READ isIdle CONSTANT)

public:
    enum class Kind { idle, recording, processing, failedNotice };
    Q_ENUM(Kind)

    Kind kind = Kind::idle;
    // The seconds recorded so far (recording); 0 otherwise.
    int seconds = 0;
    // The processing label or the failure message; empty otherwise.
    QString text;

    bool isRecording() const { return kind == Kind::recording; }
    bool isProcessing() const { return kind == Kind::processing; }
    bool isFailed() const { return kind == Kind::failedNotice; }
    bool isIdle() const { return kind == Kind::idle; }
    bool operator==(const CallsPhase&) const = default;
};

// The application's call flow as the calls pages follow it: the phase, set by the call flow,
// and the call being recorded, which the list marks as live. The calls model hands it to its
// pages as `status`. UI thread.
class CallsStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the calls model makes its status")
    Q_PROPERTY(CorvelleUI::CallsPhase phase READ phaseValue NOTIFY phaseChanged)
    // The call being recorded now, and its running time as its row and page show it
    // ("Recording 0:52"); both empty while no call records.
    Q_PROPERTY(QString recordingCallID READ recordingCallID NOTIFY phaseChanged)
    Q_PROPERTY(QString recordingLabel READ recordingLabel NOTIFY phaseChanged)

public:
    using Phase = CallsPhase::Kind;

    // Phase setters, called by the application's call flow.
    void setRecording(int seconds, const std::optional<std::string>& callID = std::nullopt);
    void setProcessing(const std::string& label);
    // Clears the live call id when none is given or it is that call's.
    void setFailed(const std::string& message, const std::optional<std::string>& callID);
    void setIdle(const std::optional<std::string>& callID);

    Phase phase() const { return phase_.kind; }
    const CallsPhase& phaseValue() const { return phase_; }
    int seconds() const { return phase_.seconds; }
    // The processing label or the failure message; empty otherwise.
    std::string text() const { return phase_.text.toStdString(); }
    const std::optional<std::string>& liveCallID() const { return liveCallID_; }
    QString recordingCallID() const;
    QString recordingLabel() const;
    // One line for the status icon: "Recording 1:05", the label, the notice, or "".
    std::string statusLine() const;

    // Called after every change of the phase, and after a reload of a calls model without a
    // store (the status icon's line).
    std::function<void()> onChange;

Q_SIGNALS:
    void phaseChanged();

private:
    void phaseSet(CallsPhase phase);
    void clearLiveCall(const std::optional<std::string>& callID);

    CallsPhase phase_;
    std::optional<std::string> liveCallID_;
};

} // namespace CorvelleUI
