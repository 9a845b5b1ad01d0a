#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <qqmlintegration.h>

#include "CorvelleUI/Kit/SettingsWriter.h"
#include "DictationCore/GlobalHotkey.h"
#include "DictationCore/HoldKey.h"
#include "Store/ModeStore.h"

namespace CorvelleUI {

// The user's two global keys: the talk key held to dictate and the chord that calls the
// companion, each stored as one flag per option ("hotkey.talk.rightCmd", "hotkey.talk.rightOpt";
// "hotkey.zibbo.ctrlSpace", "hotkey.zibbo.ctrlOptSpace", "hotkey.zibbo.shiftCmdSpace"; none set
// for the default fn and Alt+Space). The choices are read from the in-memory flags; a change is
// written as one grouped flag write on the settings writer and put into effect only once it
// committed: the talk key through `onApplyTalk`, the chord through `onApplyZibbo`, whose refusal
// (another client holds the chord) stores the old chord again and sets `lastError`. A change that
// could not be saved applies nothing, keeps the old choice on show and raises `saveFailed` until
// the next change of either key is saved. Main thread only.
class HotkeySettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application makes the hot-key settings")
    // The choices by raw value ("fn", "rightCommand", "rightOption"; "optSpace", "ctrlSpace", …).
    Q_PROPERTY(QString talkKey READ talkKeyText NOTIFY changed)
    Q_PROPERTY(QString zibboChord READ zibboChordText NOTIFY changed)
    // The refusal line; empty while there is none.
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY changed)
    Q_PROPERTY(bool saveFailed READ saveFailed NOTIFY changed)
    Q_PROPERTY(QString saveFailedLine READ saveFailedLine CONSTANT)
    // The pickers' entries in order, each a map of `value` and `label`.
    Q_PROPERTY(QVariantList talkKeyOptions READ talkKeyOptions CONSTANT)
    Q_PROPERTY(QVariantList zibboChordOptions READ zibboChordOptions CONSTANT)

public:
    static constexpr const char* rightCommandFlag = "hotkey.talk.rightCmd";
    static constexpr const char* rightOptionFlag = "hotkey.talk.rightOpt";
    static constexpr const char* ctrlSpaceFlag = "hotkey.zibbo.ctrlSpace";
    static constexpr const char* ctrlOptSpaceFlag = "hotkey.zibbo.ctrlOptSpace";
    static constexpr const char* shiftCmdSpaceFlag = "hotkey.zibbo.shiftCmdSpace";
    static constexpr const char* refusalText = "That shortcut is taken by another app — kept the old one.";

    struct Services {
        // The in-memory flags (reads never wait on the database); writes go through `writer`.
        std::shared_ptr<Store::ModeStore> flags;
        SettingsWriter writer;
        std::function<void(DictationCore::HoldKey key)> onApplyTalk;
        // False when the chord cannot be registered (the old one stays registered).
        std::function<bool(DictationCore::ZibboChord chord)> onApplyZibbo;
    };

    // Reads both choices once.
    explicit HotkeySettingsModel(Services services, QObject* parent = nullptr);

    // The choices as the flags give them: right Command before right Option, the chords in the
    // order Control-Space, Control-Option-Space, Shift-Command-Space; a flag that cannot be read
    // counts as unset. What the launch builds its keys from.
    static DictationCore::HoldKey talkKeyChoice(Store::ModeStore* flags);
    static DictationCore::ZibboChord zibboChordChoice(Store::ModeStore* flags);

    DictationCore::HoldKey talkKey() const { return talkKey_; }
    DictationCore::ZibboChord zibboChord() const { return zibboChord_; }
    const std::optional<std::string>& lastError() const { return lastError_; }

    void setTalkKey(DictationCore::HoldKey key);
    void setZibboChord(DictationCore::ZibboChord chord);
    // The chord found taken when the hot keys were armed: the line naming it and asking for
    // another shows under the pickers ("Alt+Space is taken by another app — pick another
    // shortcut."); the flags stay.
    void chordRefused();

    // QML's forms, by raw value; an unknown value changes nothing.
    Q_INVOKABLE void setTalkKey(const QString& key);
    Q_INVOKABLE void setZibboChord(const QString& chord);

    QString talkKeyText() const;
    QString zibboChordText() const;
    QString lastErrorText() const;
    bool saveFailed() const { return saveFailed_; }
    QString saveFailedLine() const { return QString::fromUtf8(settingsSaveFailedLine); }
    static QVariantList talkKeyOptions();
    static QVariantList zibboChordOptions();
    // The picker's entry of each choice in this desktop's key names.
    static std::string_view title(DictationCore::HoldKey key);
    static std::string_view title(DictationCore::ZibboChord chord);

Q_SIGNALS:
    void changed();

private:
    void setSaveFailed(bool failed);
    void writeChordFlags(DictationCore::ZibboChord chord, std::function<void(bool committed)> done);

    Services services_;
    DictationCore::HoldKey talkKey_ = DictationCore::HoldKey::fn;
    DictationCore::ZibboChord zibboChord_ = DictationCore::ZibboChord::optSpace;
    std::optional<std::string> lastError_;
    bool saveFailed_ = false;
};

} // namespace CorvelleUI
