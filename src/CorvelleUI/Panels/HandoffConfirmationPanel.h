#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

class QQmlEngine;
class QQuickWindow;

namespace CorvelleUI {

// The window of the hand-off question ("Sign in to voxlet as EMAIL?", "Sign in" and "Not now"):
// a small focus-taking Qt Quick window, centred on the primary screen, raised and activated.
// Built on first use and reused. UI thread only.
class HandoffConfirmationPanel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString email READ email NOTIFY contentChanged)
    // Empty unless another user is signed in.
    Q_PROPERTY(QString signedOutEmail READ signedOutEmail NOTIFY contentChanged)

public:
    HandoffConfirmationPanel();
    ~HandoffConfirmationPanel() override;

    // Shows the question; `answer` runs once with the user's choice (closing the window is
    // "Not now"), unless `close` comes first.
    void show(const std::string& email, const std::optional<std::string>& signedOutEmail,
        std::function<void(bool signIn)> answer);
    void close();

    QString email() const { return email_; }
    QString signedOutEmail() const { return signedOutEmail_; }
    // Called by the view.
    Q_INVOKABLE void answer(bool signIn);

    QQuickWindow* window() const { return window_; }

Q_SIGNALS:
    void contentChanged();

private:
    bool build();

    QString email_;
    QString signedOutEmail_;
    std::function<void(bool)> answer_;
    std::unique_ptr<QQmlEngine> engine_;
    QQuickWindow* window_ = nullptr;
};

} // namespace CorvelleUI
