#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Calls/LiveCallPanelSelection.h"
#include "CorvelleUI/Calls/LiveCallPanelState.h"
#include "Support/MainThreadTimers.h"

namespace CorvelleUI {

// What the live-call view is made with: the call's transcript, insights and ask model, the
// selection it shares with the chip, the notes it starts from, and its callbacks, each a
// one-line contract below. Made by the panel's window for each call. Main thread only.
class LiveCallPanelInputs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the live-call panel's window")
    Q_PROPERTY(QObject* transcript READ transcript CONSTANT)
    Q_PROPERTY(QObject* insights READ insights CONSTANT)
    Q_PROPERTY(QObject* askViewModel READ askViewModel CONSTANT)
    Q_PROPERTY(CorvelleUI::LiveCallPanelSelection* selection READ selection CONSTANT)
    Q_PROPERTY(QString initialNotes READ initialNotes CONSTANT)
    // The panel's own state: notes, Enhance, note-now, drawer, lens.
    Q_PROPERTY(CorvelleUI::LiveCallPanelState* state READ state CONSTANT)
    // The Ask tab's four call presets: maps of `label` and `prompt`.
    Q_PROPERTY(QVariantList quickAsks READ quickAsks CONSTANT)

public:
    struct Callbacks {
        // By name: "lensPicked", "notesChanged", "stop", "pauseToggled", "collapse",
        // "toggleShareVisibility", "noteNow", "ribbonPicked", "adHocShare", and the host's "resizeEnded".
        std::function<void(const QString& name, const QString& first, const QString& second)> run;
        std::function<std::vector<LensChoice>()> lenses;
        std::function<bool()> shareVisible;
        std::function<void(const QString&, std::function<void(std::optional<QString>)>)> enhance;
        // For the Enhance failure's reset.
        std::shared_ptr<Support::MainThreadTimers> timers;
    };

    LiveCallPanelInputs(std::shared_ptr<QObject> transcript, std::shared_ptr<QObject> insights,
        std::shared_ptr<QObject> askViewModel, std::shared_ptr<LiveCallPanelSelection> selection, QString initialNotes,
        Callbacks callbacks, QObject* parent = nullptr);

    QObject* transcript() const { return transcript_.get(); }
    QObject* insights() const { return insights_.get(); }
    QObject* askViewModel() const { return askViewModel_.get(); }
    LiveCallPanelSelection* selection() const { return selection_.get(); }
    QString initialNotes() const { return initialNotes_; }
    LiveCallPanelState* state() const { return state_; }
    static QVariantList quickAsks();

    // A lens was picked; an empty id is the standard analysis.
    Q_INVOKABLE void lensPicked(const QString& id);
    // The user's notes as now typed.
    Q_INVOKABLE void notesChanged(const QString& text);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void pauseToggle();
    Q_INVOKABLE void collapse();
    Q_INVOKABLE bool shareVisible() const;
    Q_INVOKABLE void toggleShareVisibility();
    // Rewrites the notes; `enhanced` follows with the result, or with `hasResult` false.
    Q_INVOKABLE void enhance(const QString& notes);
    Q_INVOKABLE void noteNow();
    Q_INVOKABLE void ribbonPick(const QString& id);
    Q_INVOKABLE void adHocShare(const QString& channelID, const QString& meetingTypeID);
    // The window's resize grip was let go (the host's, not the view's).
    Q_INVOKABLE void resizeEnded();

Q_SIGNALS:
    void enhanced(const QString& text, bool hasResult);

private:
    void run(const char* name, const QString& first = {}, const QString& second = {});

    std::shared_ptr<QObject> transcript_;
    std::shared_ptr<QObject> insights_;
    std::shared_ptr<QObject> askViewModel_;
    std::shared_ptr<LiveCallPanelSelection> selection_;
    QString initialNotes_;
    Callbacks callbacks_;
    LiveCallPanelState* state_ = nullptr;
};

} // namespace CorvelleUI
