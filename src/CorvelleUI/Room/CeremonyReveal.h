#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Room/RoomDelay.h"

namespace CorvelleUI {

// The naming ceremony's letter-by-letter reveal of a name: the first letter 0.4 s after `start`,
// each further one after 2.2 s divided by the letter count (never under 0.06 s), one visible
// character (grapheme cluster) at a time. Under reduced motion nothing is scheduled: the view
// fades the whole name in. One chain of steps, not cancelled; it ends with the name. UI thread.
class CeremonyReveal : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool reduced READ reduced WRITE setReduced NOTIFY reducedChanged)
    // How many characters show.
    Q_PROPERTY(int shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QString visibleText READ visibleText NOTIFY shownChanged)
    Q_PROPERTY(int length READ length NOTIFY nameChanged)

public:
    static constexpr double firstLetterSeconds = 0.4;
    static constexpr double wholeNameSeconds = 2.2;
    static constexpr double shortestLetterSeconds = 0.06;

    explicit CeremonyReveal(QObject* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);
    bool reduced() const { return reduced_; }
    void setReduced(bool reduced);
    int shown() const { return shown_; }
    QString visibleText() const;
    int length() const;

    void setDelay(RoomDelay delay) { delay_ = std::move(delay); }
    // The wait between letters for a name of `characters` characters.
    static double letterInterval(int characters);

    // Begins the reveal (once); the view calls it when it appears.
    Q_INVOKABLE void start();

Q_SIGNALS:
    void nameChanged();
    void reducedChanged();
    void shownChanged();

private:
    void revealNext();

    QString name_;
    bool reduced_ = false;
    int shown_ = 0;
    bool started_ = false;
    RoomDelay delay_;
};

} // namespace CorvelleUI
