#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Assistant/ZibboViewModel.h"
#include "ZibboCore/ZibboTypewriter.h"

namespace CorvelleUI {

// Types a fresh reply out in the chat pane. It follows its view model's `revealingMessageID`:
// each change loads that reply's schedule (or, with reduced motion or an id naming no message,
// clears the id at once so the reply shows whole) and restarts the clock; each frame tick while
// `running` computes the visible prefix and the fading tail; when the schedule and its last fade
// are over it clears the id, unless the id moved on meanwhile. The pane ticks it from its
// window's frames. Given a view model (the pane opening), it loads the faces a reply is drawn in,
// a look at a time. Main thread only.
class ZibboRevealDriver : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CorvelleUI::ZibboViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    // The reply whose schedule is loaded; empty when none.
    Q_PROPERTY(QString revealId READ revealId NOTIFY frameChanged)
    Q_PROPERTY(bool running READ running NOTIFY frameChanged)
    Q_PROPERTY(QString revealedText READ revealedText NOTIFY frameChanged)
    Q_PROPERTY(QVariantList wordAlphas READ wordAlphas NOTIFY frameChanged)
    // Below 0 when no block is fading in.
    Q_PROPERTY(double blockAlpha READ blockAlpha NOTIFY frameChanged)
    // Steps shown so far; each change scrolls the list.
    Q_PROPERTY(int revealStep READ revealStep NOTIFY frameChanged)

public:
    // Seconds on a steady clock.
    using Clock = std::function<double()>;

    explicit ZibboRevealDriver(QObject* parent = nullptr);
    ~ZibboRevealDriver() override;

    // Tests give a manual clock; the steady clock otherwise.
    void setClock(Clock clock) { clock_ = std::move(clock); }

    ZibboViewModel* viewModel() const { return viewModel_; }
    void setViewModel(ZibboViewModel* model);
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool reduce);

    QString revealId() const { return QString::fromStdString(revealID_.value_or("")); }
    bool running() const { return running_; }
    QString revealedText() const { return revealedText_; }
    QVariantList wordAlphas() const { return wordAlphas_; }
    double blockAlpha() const { return blockAlpha_; }
    int revealStep() const { return revealStep_; }

    // One frame: the visible text at the clock's time, and the end of the reveal once it is due.
    Q_INVOKABLE void tick();
    // A click on the reply `id`: when it is the one revealing, it shows whole at once.
    Q_INVOKABLE void skipFor(const QString& id);

Q_SIGNALS:
    void viewModelChanged();
    void reduceMotionChanged();
    void frameChanged();

private:
    void restart();
    double now() const;
    // Loads the faces of the reply looks from `look` on, one look a turn of the event loop.
    void loadFacesFrom(std::size_t look);

    QPointer<ZibboViewModel> viewModel_;
    QMetaObject::Connection revealConnection_;
    Clock clock_;
    bool reduceMotion_ = false;
    std::optional<std::string> revealID_;
    std::string content_;
    std::vector<ZibboCore::ZibboTypewriter::Step> schedule_;
    double start_ = 0;
    double endTime_ = 0;
    bool running_ = false;
    QString revealedText_;
    QVariantList wordAlphas_;
    double blockAlpha_ = -1;
    int revealStep_ = 0;
};

} // namespace CorvelleUI
