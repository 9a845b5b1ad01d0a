#include "CorvelleUI/Settings/MicSettingsModel.h"

#include <exception>
#include <memory>
#include <utility>

#include <QPointer>
#include <QVariantMap>

#include "Support/Log.h"

namespace CorvelleUI {

MicSettingsModel::MicSettingsModel(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
    if (services_.settings) {
        // Read on the writer's worker ahead of any change, so a choice made meanwhile lands after it.
        auto stored = std::make_shared<std::optional<std::string>>();
        services_.writer.read(
            this,
            [settings = services_.settings, stored] {
                try {
                    *stored = settings->setting(preferenceKey);
                } catch (const std::exception& error) {
                    Support::Log::error(
                        "Corvelle settings: the microphone choice could not be read: {}", error.what());
                }
            },
            [this, stored] {
                preferred_ = *stored;
                Q_EMIT changed();
            });
    }
    if (services_.subscribe) {
        services_.subscribe([model = QPointer<MicSettingsModel>(this)] {
            if (model) {
                model->refresh();
            }
        });
    }
}

std::vector<MicSettingsModel::Row> MicSettingsModel::micRows(
    const std::vector<AppCore::AudioInputDevice>& devices, const std::optional<std::string>& preferred)
{
    std::vector<Row> rows { { systemDefaultTag, systemDefaultTitle, true } };
    bool listed = false;
    for (const auto& device : devices) {
        rows.push_back({ device.uid, device.name, true });
        listed = listed || (preferred && device.uid == *preferred);
    }
    if (preferred && !preferred->empty() && *preferred != systemDefaultTag && !listed) {
        rows.push_back({ *preferred, disconnectedTitle, false });
    }
    return rows;
}

std::vector<AppCore::AudioInputDevice> MicSettingsModel::devices() const
{
    return services_.listDevices ? services_.listDevices() : std::vector<AppCore::AudioInputDevice> {};
}

std::string MicSettingsModel::selectedTag() const
{
    return preferred_.value_or(systemDefaultTag);
}

std::optional<std::string> MicSettingsModel::statusLine() const
{
    const auto listed = devices();
    if (listed.empty()) {
        return std::nullopt;
    }
    const auto defaultName = services_.defaultDeviceName ? services_.defaultDeviceName() : std::nullopt;
    if (!defaultName) {
        return std::nullopt;
    }
    if (preferred_) {
        for (const auto& device : listed) {
            if (device.uid == *preferred_) {
                return "Using: " + device.name;
            }
        }
    }
    return "Using: System default — " + *defaultName;
}

bool MicSettingsModel::showsNoMicrophoneWarning() const
{
    return devices().empty() && services_.hasEverReadDevices && services_.hasEverReadDevices();
}

void MicSettingsModel::setSelectedTag(const QString& tag)
{
    const auto text = tag.toStdString();
    std::optional<std::string> chosen;
    if (text != systemDefaultTag) {
        chosen = text;
    }
    services_.writer.write(
        this,
        [settings = services_.settings, chosen] {
            if (!settings) {
                return false;
            }
            if (chosen) {
                settings->setSetting(*chosen, preferenceKey);
            } else {
                settings->removeSetting(preferenceKey);
            }
            return true;
        },
        [this, chosen](bool committed) {
            saveFailed_ = !committed;
            if (committed) {
                preferred_ = chosen;
            }
            Q_EMIT changed();
        });
}

void MicSettingsModel::refresh()
{
    Q_EMIT changed();
}

QVariantList MicSettingsModel::micRowList() const
{
    QVariantList rows;
    for (const auto& row : micRows(devices(), preferred_)) {
        rows.append(QVariantMap {
            { QStringLiteral("tag"), QString::fromStdString(row.tag) },
            { QStringLiteral("title"), QString::fromStdString(row.title) },
            { QStringLiteral("isConnected"), row.isConnected },
        });
    }
    return rows;
}

QString MicSettingsModel::statusLineText() const
{
    const auto line = statusLine();
    return line ? QString::fromStdString(*line) : QString();
}

} // namespace CorvelleUI
