#pragma once

#include <functional>
#include <string>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// The note's text as a notepad's editor binds to it: reading gives the owner's text, writing
// hands the editor's text to the owner and does nothing else (no timer, no save). The owner
// keeps the text; this model only carries it across, and reads an empty text once the owner is
// gone. One per content build; UI thread only.
class NotepadNoteModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the notepad that owns the note")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    using Read = std::function<std::string()>;
    using Write = std::function<void(std::string)>;
    NotepadNoteModel(Read read, Write write, QObject* parent = nullptr);

    QString text() const;
    // From the editor: the owner's text becomes `text`. Emits nothing, so the editor's own
    // binding never loops.
    void setText(const QString& text);
    // From the owner, when it changed the text itself.
    void ownerChanged() { Q_EMIT textChanged(); }

Q_SIGNALS:
    void textChanged();

private:
    Read read_;
    Write write_;
};

} // namespace CorvelleUI
