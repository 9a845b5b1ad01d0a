#include "CorvelleUI/Library/LibrarySheet.h"

#include <utility>

#include "CorvelleUI/Kit/DisplayFormatting.h"
#include "CorvelleUI/Library/LibraryRecordingText.h"

namespace CorvelleUI {

LibrarySheet::LibrarySheet(std::function<Support::Date()> now, Support::Calendar calendar,
    std::function<void(const std::string&)> copyText, QObject* parent)
    : QObject(parent)
    , now_(std::move(now))
    , calendar_(std::move(calendar))
    , copyText_(std::move(copyText))
{
}

void LibrarySheet::setSelected(std::optional<AppCore::Recording> recording)
{
    if (recording == selected_)
        return;
    selected_ = std::move(recording);
    Q_EMIT selectedChanged();
}

void LibrarySheet::clearSelection()
{
    setSelected(std::nullopt);
}

QVariantMap LibrarySheet::selectedMap() const
{
    if (!selected_)
        return {};
    const auto& recording = *selected_;
    return {
        { QStringLiteral("id"), QString::fromStdString(recording.id) },
        { QStringLiteral("kind"), QString::fromStdString(AppCore::toString(recording.kind)) },
        { QStringLiteral("transcript"), QString::fromStdString(recording.transcript) },
        { QStringLiteral("rawTranscript"), QString::fromStdString(recording.rawTranscript.value_or("")) },
        { QStringLiteral("hasRaw"), recording.rawTranscript.has_value() },
        { QStringLiteral("modeUsed"), QString::fromStdString(recording.modeUsed.value_or("")) },
        { QStringLiteral("timeLabel"),
            QString::fromStdString(DisplayFormatting::relativeTimeLabel(recording.createdAt, now_(), calendar_)) },
        { QStringLiteral("durationLabel"),
            QString::fromStdString(LibraryRecordingText::durationLabel(recording.durationSeconds)) },
        { QStringLiteral("awaitingText"), LibraryRecordingText::awaitsText(recording) },
    };
}

void LibrarySheet::copySelected(const QString& which)
{
    if (!selected_ || !copyText_)
        return;
    if (which == QLatin1String("raw")) {
        if (selected_->rawTranscript)
            copyText_(*selected_->rawTranscript);
        return;
    }
    copyText_(selected_->transcript);
}

} // namespace CorvelleUI
