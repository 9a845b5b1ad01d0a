#include "CorvelleUI/Calls/LiveTranscriptListModel.h"

#include <atomic>
#include <cstdio>

#include "Support/Text.h"

namespace CorvelleUI {
namespace {

std::uint64_t nextTranscriptSerial()
{
    static std::atomic<std::uint64_t> serial { 0 };
    return ++serial;
}

} // namespace

LiveTranscriptListModel::LiveTranscriptListModel(
    std::shared_ptr<CallPipeline::LiveTranscript> transcript, QObject* parent)
    : QAbstractListModel(parent)
    , transcript_(std::move(transcript))
    , serial_(nextTranscriptSerial())
{
    if (!transcript_) {
        return;
    }
    rows_ = transcript_->lines().size();
    subscriptions_.push_back(transcript_->lineAppended().connect([this](const auto&) { lineAppended(); }));
    subscriptions_.push_back(
        transcript_->lineChanged().connect([this](std::size_t row, const auto&) { lineChanged(row); }));
    subscriptions_.push_back(
        transcript_->interimChanged().connect([this](auto, const auto&) { Q_EMIT interimChanged(); }));
}

LiveTranscriptListModel::~LiveTranscriptListModel() = default;

int LiveTranscriptListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_);
}

QVariant LiveTranscriptListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0
        || static_cast<std::size_t>(index.row()) >= rows_ || !transcript_) {
        return {};
    }
    const CallPipeline::LiveTranscript::Line& line = transcript_->lines()[static_cast<std::size_t>(index.row())];
    switch (role) {
    case IdRole:
        return QVariant::fromValue<qint64>(line.id);
    case SpeakerRole: {
        const std::string_view label = CallPipeline::label(line.speaker);
        return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
    }
    case StampRole:
        return QString::fromStdString(stamp(line.startMs));
    case Qt::DisplayRole:
    case TextRole:
        return QString::fromStdString(line.isMarker ? line.text : shownText(line.text));
    case MarkerRole:
        return line.isMarker;
    case IsYouRole:
        return line.speaker == CallPipeline::CallSpeaker::you;
    default:
        return {};
    }
}

QHash<int, QByteArray> LiveTranscriptListModel::roleNames() const
{
    return {
        { IdRole, "lineID" },
        { SpeakerRole, "speaker" },
        { StampRole, "stamp" },
        { TextRole, "text" },
        { MarkerRole, "marker" },
        { IsYouRole, "isYou" },
    };
}

QString LiveTranscriptListModel::interimYou() const
{
    return transcript_ ? QString::fromStdString(shownText(transcript_->interimYou())) : QString();
}

QString LiveTranscriptListModel::interimThem() const
{
    return transcript_ ? QString::fromStdString(shownText(transcript_->interimThem())) : QString();
}

std::string LiveTranscriptListModel::stamp(std::int64_t startMs)
{
    const std::int64_t seconds = startMs < -999 ? 0 : startMs / 1000;
    char text[48];
    std::snprintf(text, sizeof text, "[%02lld:%02lld]", static_cast<long long>(seconds / 60),
        static_cast<long long>(seconds % 60));
    return text;
}

std::string LiveTranscriptListModel::shownText(const std::string& text)
{
    return Support::Text::trimmed(text, Support::Text::WhitespaceSet::spacesAndTabs);
}

void LiveTranscriptListModel::lineAppended()
{
    const int row = static_cast<int>(rows_);
    beginInsertRows({}, row, row);
    ++rows_;
    endInsertRows();
    ++finalRevision_;
    Q_EMIT countChanged();
    Q_EMIT finalChanged();
}

void LiveTranscriptListModel::lineChanged(std::size_t row)
{
    if (row >= rows_) {
        return;
    }
    const QModelIndex changed = index(static_cast<int>(row));
    Q_EMIT dataChanged(changed, changed);
    ++finalRevision_;
    Q_EMIT finalChanged();
}

} // namespace CorvelleUI
