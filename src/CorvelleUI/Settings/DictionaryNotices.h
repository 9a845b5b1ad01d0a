#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// The lines the dictionary page shows beside its list: a failed save in the add row, a failed
// read in the card, a failed star or removal, and the footnote that says where the words are
// kept. The dictionary's model owns it and says what failed and whether the account syncs the
// words; QML reads it as `model.notices`. UI thread only.
class DictionaryNotices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the dictionary's model makes its notices")
    // "Couldn't save the word — try again." after a failed save, until a save goes through.
    Q_PROPERTY(QString saveFailureLine READ saveFailureLine NOTIFY failuresChanged)
    // "Couldn't read your dictionary — try again in a moment." after a failed read, until a
    // read goes through.
    Q_PROPERTY(QString readFailureLine READ readFailureLine NOTIFY failuresChanged)
    // "Couldn't change the star — try again." after a failed star or unstar, "Couldn't remove the
    // word — try again." after a failed removal; until the next change goes through.
    Q_PROPERTY(QString changeFailureLine READ changeFailureLine NOTIFY failuresChanged)
    Q_PROPERTY(QString footnote READ footnote NOTIFY footnoteChanged)

public:
    static constexpr const char* saveFailedText = "Couldn't save the word \u2014 try again.";
    static constexpr const char* readFailedText = "Couldn't read your dictionary \u2014 try again in a moment.";
    static constexpr const char* starFailedText = "Couldn't change the star \u2014 try again.";
    static constexpr const char* removeFailedText = "Couldn't remove the word \u2014 try again.";
    static constexpr const char* localFootnote
        = "Words he always gets right \u2014 learned from your corrections or added by hand. Stays on this "
          "computer, never synced.";
    static constexpr const char* syncedFootnote
        = "Words he always gets right \u2014 learned from your corrections or added by hand. Synced with your "
          "account.";

    explicit DictionaryNotices(QObject* parent = nullptr);
    ~DictionaryNotices() override;

    QString saveFailureLine() const;
    QString readFailureLine() const;
    QString changeFailureLine() const;
    QString footnote() const;
    bool saveFailed() const { return saveFailed_; }
    bool readFailed() const { return readFailed_; }

    // Whether the last save and the last read failed; `failuresChanged` only when either changed.
    void setFailures(bool saveFailed, bool readFailed);
    // The line of a failed star or removal (none once a change went through).
    void setChangeFailure(const char* line);
    // Whether the account's library sync carries the dictionary.
    void setSyncedWithAccount(bool synced);

Q_SIGNALS:
    void failuresChanged();
    void footnoteChanged();

private:
    bool saveFailed_ = false;
    bool readFailed_ = false;
    const char* changeFailure_ = nullptr;
    bool synced_ = false;
};

} // namespace CorvelleUI
