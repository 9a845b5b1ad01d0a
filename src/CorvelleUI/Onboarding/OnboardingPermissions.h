#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Onboarding/OnboardingScript.h"
#include "Support/AsyncFlow.h"

namespace CorvelleUI {

// The tour's permission requests: the answer to each kind, the one request under way, and the
// hops the companion makes for each grant. A request blocks (it waits for the desktop), so it
// runs on the executor and its answer lands on the UI thread; while it is under way it keeps
// the tour that owns this object alive.
//
// UI thread only. Made by the tour, which lives at least as long.
class OnboardingPermissions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the tour")
    // Each kind's state by name: "pending", "granted" or "denied".
    Q_PROPERTY(QVariantMap permissions READ permissionMap NOTIFY permissionsChanged)
    Q_PROPERTY(int grantedCount READ grantedCount NOTIFY permissionsChanged)
    Q_PROPERTY(bool allAnswered READ allAnswered NOTIFY permissionsChanged)
    Q_PROPERTY(int hopCount READ hopCount NOTIFY hopCountChanged)
    // The kind whose request is under way, or empty.
    Q_PROPERTY(QString requesting READ requestingName NOTIFY requestingChanged)

public:
    using PermissionKind = OnboardingPermissionKind;
    using PermissionState = OnboardingPermissionState;

    // The requesters, called on the executor; true when the kind was granted. A missing one, or
    // one that throws, counts as a refusal.
    struct Requests {
        std::function<bool()> mic;
        std::function<bool()> screen;
        std::function<bool()> accessibility;
    };

    // `owner` gives what a request under way keeps alive.
    OnboardingPermissions(Requests requests, Support::AsyncFlow flow,
        std::function<std::shared_ptr<const void>()> owner, QObject* parent = nullptr);

    const std::map<PermissionKind, PermissionState>& permissions() const { return permissions_; }
    PermissionState state(PermissionKind kind) const;
    int grantedCount() const;
    bool allAnswered() const;
    int hopCount() const { return hopCount_; }
    std::optional<PermissionKind> requesting() const { return requesting_; }

    // Asks for one permission by name ("mic", "screen", "accessibility"); dropped while another
    // request is under way or when the kind is granted already.
    Q_INVOKABLE void request(const QString& kind);
    void request(PermissionKind kind);

    // The fixed texts for one permission kind by name, for the views.
    Q_INVOKABLE QString titleOf(const QString& kind) const;
    Q_INVOKABLE QString reasonOf(const QString& kind) const;
    Q_INVOKABLE QString deniedOf(const QString& kind) const;
    Q_INVOKABLE QString stateOf(const QString& kind) const;

    QVariantMap permissionMap() const;
    QString requestingName() const;

Q_SIGNALS:
    void permissionsChanged();
    void hopCountChanged();
    void requestingChanged();

private:
    const std::function<bool()>& requestFor(PermissionKind kind) const;
    void answer(PermissionKind kind, bool granted);

    Requests requests_;
    Support::AsyncFlow flow_;
    std::function<std::shared_ptr<const void>()> owner_;
    std::map<PermissionKind, PermissionState> permissions_;
    int hopCount_ = 0;
    std::optional<PermissionKind> requesting_;
};

} // namespace CorvelleUI
