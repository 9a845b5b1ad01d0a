#include "CorvelleUI/Calls/LiveCallPanelInputs.h"

#include <utility>

#include <QVariantMap>

#include "CorvelleUI/Panels/CallQuickAsks.h"

namespace CorvelleUI {

LiveCallPanelInputs::LiveCallPanelInputs(std::shared_ptr<QObject> transcript, std::shared_ptr<QObject> insights,
    std::shared_ptr<QObject> askViewModel, std::shared_ptr<LiveCallPanelSelection> selection, QString initialNotes,
    Callbacks callbacks, QObject* parent)
    : QObject(parent)
    , transcript_(std::move(transcript))
    , insights_(std::move(insights))
    , askViewModel_(std::move(askViewModel))
    , selection_(std::move(selection))
    , initialNotes_(std::move(initialNotes))
    , callbacks_(std::move(callbacks))
{
    LiveCallPanelState::Services services;
    services.notesChanged = [this](const QString& text) { notesChanged(text); };
    services.enhance = callbacks_.enhance;
    services.noteNow = [this] { noteNow(); };
    services.lenses = callbacks_.lenses;
    services.lensPicked
        = [this](const std::optional<std::string>& id) { lensPicked(id ? QString::fromStdString(*id) : QString()); };
    services.timers = callbacks_.timers;
    state_ = new LiveCallPanelState(selection_, initialNotes_, std::move(services), this);
}

QVariantList LiveCallPanelInputs::quickAsks()
{
    QVariantList asks;
    for (const CallQuickAsk& ask : CallQuickAsks::all()) {
        asks.append(QVariantMap { { QStringLiteral("label"), QString::fromStdString(ask.label) },
            { QStringLiteral("prompt"), QString::fromStdString(ask.prompt) } });
    }
    return asks;
}

void LiveCallPanelInputs::run(const char* name, const QString& first, const QString& second)
{
    if (callbacks_.run) {
        callbacks_.run(QString::fromUtf8(name), first, second);
    }
}

void LiveCallPanelInputs::lensPicked(const QString& id)
{
    run("lensPicked", id);
}
void LiveCallPanelInputs::notesChanged(const QString& text)
{
    run("notesChanged", text);
}
void LiveCallPanelInputs::stop()
{
    run("stop");
}
void LiveCallPanelInputs::pauseToggle()
{
    run("pauseToggled");
}
void LiveCallPanelInputs::collapse()
{
    run("collapse");
}
bool LiveCallPanelInputs::shareVisible() const
{
    return callbacks_.shareVisible ? callbacks_.shareVisible() : false;
}

void LiveCallPanelInputs::toggleShareVisibility()
{
    run("toggleShareVisibility");
    selection_->bumpShareRenderTick();
}

void LiveCallPanelInputs::enhance(const QString& notes)
{
    if (!callbacks_.enhance) {
        Q_EMIT enhanced({}, false);
        return;
    }
    QPointer<LiveCallPanelInputs> self(this);
    callbacks_.enhance(notes, [self](std::optional<QString> result) {
        if (self) {
            Q_EMIT self->enhanced(result.value_or(QString()), result.has_value());
        }
    });
}

void LiveCallPanelInputs::noteNow()
{
    run("noteNow");
}
void LiveCallPanelInputs::ribbonPick(const QString& id)
{
    run("ribbonPicked", id);
}
void LiveCallPanelInputs::adHocShare(const QString& channelID, const QString& meetingTypeID)
{
    run("adHocShare", channelID, meetingTypeID);
}

void LiveCallPanelInputs::resizeEnded()
{
    run("resizeEnded");
}

} // namespace CorvelleUI
