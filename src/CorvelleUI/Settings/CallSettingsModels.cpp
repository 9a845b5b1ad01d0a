#include "CorvelleUI/Settings/CallSettingsModels.h"

#include <exception>
#include <utility>

#include <QVariantMap>

#include "CallCapture/RadarSettings.h"

namespace CorvelleUI {
namespace {

bool callSettingsFlag(const std::shared_ptr<Store::ModeStore>& flags, const std::string& key)
{
    try {
        return flags && flags->isFlagSet(key);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

RadarSettingsModel::RadarSettingsModel(std::shared_ptr<Store::ModeStore> flags, SettingsWriter writer, QObject* parent)
    : QObject(parent)
    , flags_(std::move(flags))
    , writer_(std::move(writer))
{
}

bool RadarSettingsModel::isEnabled() const
{
    return !callSettingsFlag(flags_, std::string(CallCapture::RadarSettings::disabledKey));
}

void RadarSettingsModel::setEnabled(bool enabled)
{
    const std::string key(CallCapture::RadarSettings::disabledKey);
    write({ key }, enabled ? std::nullopt : std::optional<std::string>(key));
}

void RadarSettingsModel::unmuteBundleIDs(const QStringList& bundleIDs)
{
    std::vector<std::string> keys;
    for (const auto& id : bundleIDs) {
        keys.push_back(CallCapture::RadarSettings::muteKey(id.toStdString()));
    }
    write(std::move(keys), std::nullopt);
}

void RadarSettingsModel::write(std::vector<std::string> clear, std::optional<std::string> set)
{
    writer_.write(
        this,
        [flags = flags_, clear = std::move(clear), set = std::move(set)] {
            flags->writeFlags(clear, set);
            return true;
        },
        [this](bool committed) {
            saveFailed_ = !committed;
            Q_EMIT changed();
        });
}

QVariantList RadarSettingsModel::mutedAppList() const
{
    QVariantList rows;
    const auto flags = flags_;
    for (const auto& row :
        CallCapture::RadarSettings::mutedRows([flags](const std::string& key) { return callSettingsFlag(flags, key); })) {
        QStringList ids;
        for (const auto& id : row.bundleIDs) {
            ids.append(QString::fromStdString(id));
        }
        rows.append(QVariantMap {
            { QStringLiteral("displayName"), QString::fromStdString(row.displayName) },
            { QStringLiteral("bundleIDs"), ids },
        });
    }
    return rows;
}

LiveCallSettingsModel::LiveCallSettingsModel(
    std::shared_ptr<Store::ModeStore> flags, SettingsWriter writer, QObject* parent)
    : QObject(parent)
    , flags_(std::move(flags))
    , writer_(std::move(writer))
{
}

bool LiveCallSettingsModel::isLiveEnabled() const
{
    return !callSettingsFlag(flags_, disabledKey);
}

void LiveCallSettingsModel::setLiveEnabled(bool enabled)
{
    Q_EMIT willChange();
    writer_.write(
        this,
        [flags = flags_, enabled] {
            flags->writeFlags({ disabledKey }, enabled ? std::nullopt : std::optional<std::string>(disabledKey));
            return true;
        },
        [this](bool committed) {
            saveFailed_ = !committed;
            Q_EMIT changed();
        });
}

} // namespace CorvelleUI
