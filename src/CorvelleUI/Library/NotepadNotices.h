#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "Support/Subscription.h"

namespace CorvelleUI {

// The lines the notes page shows beside its notes: a failed save, a note that could not be
// created, and the talk key as the empty states name it. The notepad's model owns it and says
// when a save or a creation failed; QML reads it as `model.notices`. UI thread only.
class NotepadNotices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the notepad's model makes its notices")
    // The line under the editor's hint row after a failed save; empty otherwise.
    Q_PROPERTY(QString saveError READ saveError NOTIFY saveErrorChanged)
    // The line after a new note could not be created; empty otherwise.
    Q_PROPERTY(QString createError READ createError NOTIFY createErrorChanged)
    // The talk key as the empty states name it ("right Super").
    Q_PROPERTY(QString talkKeyName READ talkKeyName NOTIFY talkKeyNameChanged)

public:
    static constexpr const char* saveFailedText
        = "Couldn't save this note — your text is kept here and saved again with your next edit.";
    static constexpr const char* createFailedText = "Couldn't create a note — try again.";

    // `talkKeyName` gives the key's name, the default key's when empty or absent;
    // `observeTalkKey`, when given, calls its argument on the UI thread after the talk key
    // changed, while the token lasts.
    NotepadNotices(std::function<std::string()> talkKeyName,
        const std::function<Support::Subscription(std::function<void()>)>& observeTalkKey, QObject* parent = nullptr);
    ~NotepadNotices() override;

    QString saveError() const { return saveError_; }
    QString createError() const { return createError_; }
    QString talkKeyName() const;
    // Shows `saveFailedText` after a failed save, nothing after one that succeeded.
    void setSaveFailed(bool failed);
    // Shows `createFailedText` after a failed creation, nothing once another is asked.
    void setCreateFailed(bool failed);
    Q_INVOKABLE void clearCreateError();

Q_SIGNALS:
    void saveErrorChanged();
    void createErrorChanged();
    void talkKeyNameChanged();

private:
    std::function<std::string()> talkKeyName_;
    Support::Subscription talkKeyChanges_;
    std::shared_ptr<NotepadNotices*> alive_;
    QString saveError_;
    QString createError_;
};

} // namespace CorvelleUI
