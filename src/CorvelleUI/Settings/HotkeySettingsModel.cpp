#include "CorvelleUI/Settings/HotkeySettingsModel.h"

#include <exception>
#include <utility>
#include <vector>

#include <QVariantMap>

namespace CorvelleUI {
namespace {

using DictationCore::HoldKey;
using DictationCore::ZibboChord;

bool hotkeyFlagIsSet(Store::ModeStore* flags, const char* key)
{
    try {
        return flags && flags->isFlagSet(key);
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<std::string> hotkeyTalkFlag(HoldKey key)
{
    switch (key) {
    case HoldKey::fn:
        break;
    case HoldKey::rightCommand:
        return std::string(HotkeySettingsModel::rightCommandFlag);
    case HoldKey::rightOption:
        return std::string(HotkeySettingsModel::rightOptionFlag);
    }
    return std::nullopt;
}

std::optional<std::string> hotkeyChordFlag(ZibboChord chord)
{
    switch (chord) {
    case ZibboChord::optSpace:
        break;
    case ZibboChord::ctrlSpace:
        return std::string(HotkeySettingsModel::ctrlSpaceFlag);
    case ZibboChord::ctrlOptSpace:
        return std::string(HotkeySettingsModel::ctrlOptSpaceFlag);
    case ZibboChord::shiftCmdSpace:
        return std::string(HotkeySettingsModel::shiftCmdSpaceFlag);
    }
    return std::nullopt;
}

QString hotkeyText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

HotkeySettingsModel::HotkeySettingsModel(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , talkKey_(talkKeyChoice(services_.flags.get()))
    , zibboChord_(zibboChordChoice(services_.flags.get()))
{
}

HoldKey HotkeySettingsModel::talkKeyChoice(Store::ModeStore* flags)
{
    if (hotkeyFlagIsSet(flags, rightCommandFlag)) {
        return HoldKey::rightCommand;
    }
    if (hotkeyFlagIsSet(flags, rightOptionFlag)) {
        return HoldKey::rightOption;
    }
    return HoldKey::fn;
}

ZibboChord HotkeySettingsModel::zibboChordChoice(Store::ModeStore* flags)
{
    return DictationCore::zibboChordChoice([flags](const std::string& key) { return hotkeyFlagIsSet(flags, key.c_str()); });
}

void HotkeySettingsModel::setTalkKey(HoldKey key)
{
    services_.writer.write(
        this,
        [flags = services_.flags, key] {
            flags->writeFlags({ rightCommandFlag, rightOptionFlag }, hotkeyTalkFlag(key));
            return true;
        },
        [this, key](bool committed) {
            setSaveFailed(!committed);
            if (!committed) {
                // The picker goes back to the key still in effect.
                Q_EMIT changed();
                return;
            }
            talkKey_ = key;
            Q_EMIT changed();
            if (services_.onApplyTalk) {
                services_.onApplyTalk(key);
            }
        });
}

void HotkeySettingsModel::writeChordFlags(ZibboChord chord, std::function<void(bool)> done)
{
    services_.writer.write(
        this,
        [flags = services_.flags, chord] {
            flags->writeFlags({ ctrlSpaceFlag, ctrlOptSpaceFlag, shiftCmdSpaceFlag }, hotkeyChordFlag(chord));
            return true;
        },
        std::move(done));
}

void HotkeySettingsModel::setZibboChord(ZibboChord chord)
{
    writeChordFlags(chord, [this, chord](bool committed) {
        setSaveFailed(!committed);
        if (!committed) {
            Q_EMIT changed();
            return;
        }
        // The chord held now, as the flags said before this change.
        const auto previous = zibboChord_;
        const bool applied = !services_.onApplyZibbo || services_.onApplyZibbo(chord);
        if (applied) {
            zibboChord_ = chord;
            lastError_.reset();
            Q_EMIT changed();
            return;
        }
        lastError_ = refusalText;
        Q_EMIT changed();
        // The old chord is stored again, flag for flag.
        writeChordFlags(previous, [this](bool restored) {
            if (!restored) {
                setSaveFailed(true);
            }
        });
    });
}

void HotkeySettingsModel::chordRefused()
{
    lastError_ = std::string(DictationCore::desktopName(zibboChord_)) + " is taken by another app — pick another shortcut.";
    Q_EMIT changed();
}

void HotkeySettingsModel::setTalkKey(const QString& key)
{
    if (const auto parsed = DictationCore::holdKeyFromString(key.toStdString())) {
        setTalkKey(*parsed);
    }
}

void HotkeySettingsModel::setZibboChord(const QString& chord)
{
    if (const auto parsed = DictationCore::zibboChordFromString(chord.toStdString())) {
        setZibboChord(*parsed);
    }
}

QString HotkeySettingsModel::talkKeyText() const
{
    return hotkeyText(DictationCore::toString(talkKey_));
}

QString HotkeySettingsModel::zibboChordText() const
{
    return hotkeyText(DictationCore::toString(zibboChord_));
}

QString HotkeySettingsModel::lastErrorText() const
{
    return lastError_ ? QString::fromStdString(*lastError_) : QString();
}

std::string_view HotkeySettingsModel::title(HoldKey key)
{
    // Fn never reaches an X11 desktop: its entry says which key stands in for it.
    switch (key) {
    case HoldKey::fn:
        break;
    case HoldKey::rightCommand:
        return "Right Super";
    case HoldKey::rightOption:
        return "Right Alt";
    }
    return "Fn (uses Right Super)";
}

std::string_view HotkeySettingsModel::title(ZibboChord chord)
{
    return DictationCore::desktopName(chord);
}

QVariantList HotkeySettingsModel::talkKeyOptions()
{
    QVariantList options;
    for (const auto key : DictationCore::allHoldKeys()) {
        options.append(QVariantMap {
            { QStringLiteral("value"), hotkeyText(DictationCore::toString(key)) },
            { QStringLiteral("label"), hotkeyText(title(key)) },
        });
    }
    return options;
}

QVariantList HotkeySettingsModel::zibboChordOptions()
{
    QVariantList options;
    for (const auto chord : DictationCore::allZibboChords()) {
        options.append(QVariantMap {
            { QStringLiteral("value"), hotkeyText(DictationCore::toString(chord)) },
            { QStringLiteral("label"), hotkeyText(title(chord)) },
        });
    }
    return options;
}

void HotkeySettingsModel::setSaveFailed(bool failed)
{
    if (failed != saveFailed_) {
        saveFailed_ = failed;
        Q_EMIT changed();
    }
}

} // namespace CorvelleUI
