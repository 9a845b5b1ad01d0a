#pragma once

#include <functional>

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// The state of a note draft's card: offered, failed (after a save that returned false, or once
// `isSaved` went back to false: a write shown saved while it ran did not go through), saved
// (decided outside, through `isSaved`) or dismissed. `save` calls the saver once and shows its
// outcome; the card never sets `isSaved` itself. Main thread.
class NoteDraftCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isSaved READ isSaved WRITE setIsSaved NOTIFY changed)
    // A function taking nothing and returning whether the note was saved.
    Q_PROPERTY(QJSValue saver READ saver WRITE setSaver NOTIFY saverChanged)
    Q_PROPERTY(bool dismissed READ dismissed NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY changed)
    Q_PROPERTY(QString saveSymbol READ saveSymbol NOTIFY changed)
    Q_PROPERTY(bool showsDismiss READ showsDismiss NOTIFY changed)
    Q_PROPERTY(bool showsActions READ showsActions NOTIFY changed)

public:
    explicit NoteDraftCard(QObject* parent = nullptr);

    bool isSaved() const { return isSaved_; }
    void setIsSaved(bool saved);
    QJSValue saver() const { return saver_; }
    void setSaver(const QJSValue& saver);
    // For C++ callers; takes the place of `saver`.
    void setSaveFunction(std::function<bool()> save);
    bool dismissed() const { return dismissed_; }
    QString errorText() const { return errorText_; }
    QString saveLabel() const;
    QString saveSymbol() const;
    bool showsDismiss() const { return !isSaved_ && !dismissed_; }
    bool showsActions() const { return !dismissed_; }

    // Nothing while saved; else calls the saver once: the error line goes on success and reads
    // "Couldn't save — try again." on failure.
    Q_INVOKABLE void save();
    // Hides the action row for the life of the card; nothing is called or stored.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();
    void saverChanged();

private:
    bool callSaver();

    bool isSaved_ = false;
    QJSValue saver_;
    std::function<bool()> saveFunction_;
    bool dismissed_ = false;
    QString errorText_;
};

} // namespace CorvelleUI
