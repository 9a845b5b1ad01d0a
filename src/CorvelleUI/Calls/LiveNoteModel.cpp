#include "CorvelleUI/Calls/LiveNoteModel.h"

#include <algorithm>

#include <QVariantMap>

#include "CorvelleUI/Channels/ChannelLivePad.h"
#include "Support/Text.h"

namespace CorvelleUI {
namespace {

QString liveNoteText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

LiveNoteModel::LiveNoteModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

LiveNoteModel::LiveNoteModel(std::shared_ptr<CallPipeline::LiveInsightsEngine> engine, QObject* parent)
    : QAbstractListModel(parent)
    , engine_(std::move(engine))
{
    if (engine_) {
        subscription_ = engine_->note().subscribe([this](const CallPipeline::LiveNote& note) { setNote(note); });
    }
}

LiveNoteModel::~LiveNoteModel() = default;

std::vector<LiveNoteModel::Row> LiveNoteModel::rows(const CallPipeline::LiveNote& note)
{
    std::vector<Row> result;
    for (const CallPipeline::LiveNote::Block& block : note.blocks) {
        result.push_back({ true, block.section, {} });
        for (const CallPipeline::LiveNote::Bullet& bullet : block.bullets) {
            result.push_back({ false, block.section, bullet });
        }
    }
    return result;
}

void LiveNoteModel::setNote(const CallPipeline::LiveNote& note)
{
    if (note == note_) {
        return;
    }
    std::vector<Row> next = rows(note);
    const std::size_t shared = std::min(rows_.size(), next.size());
    std::size_t prefix = 0;
    while (prefix < shared && rows_[prefix] == next[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < shared - prefix && rows_[rows_.size() - 1 - suffix] == next[next.size() - 1 - suffix]) {
        ++suffix;
    }
    // Old rows [prefix, oldEnd) become new rows [prefix, newEnd).
    const std::size_t oldEnd = rows_.size() - suffix;
    const std::size_t newEnd = next.size() - suffix;
    const std::size_t changed = std::min(oldEnd, newEnd) - prefix;
    note_ = note;
    for (std::size_t row = prefix; row < prefix + changed; ++row) {
        rows_[row] = next[row];
    }
    if (changed > 0) {
        Q_EMIT dataChanged(index(static_cast<int>(prefix)), index(static_cast<int>(prefix + changed - 1)));
    }
    const std::size_t at = prefix + changed;
    if (newEnd > oldEnd) {
        beginInsertRows({}, static_cast<int>(at), static_cast<int>(at + (newEnd - oldEnd) - 1));
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), next.begin() + static_cast<std::ptrdiff_t>(at),
            next.begin() + static_cast<std::ptrdiff_t>(at + (newEnd - oldEnd)));
        endInsertRows();
    } else if (oldEnd > newEnd) {
        beginRemoveRows({}, static_cast<int>(at), static_cast<int>(at + (oldEnd - newEnd) - 1));
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(at),
            rows_.begin() + static_cast<std::ptrdiff_t>(at + (oldEnd - newEnd)));
        endRemoveRows();
    }
    ++revision_;
    Q_EMIT noteChanged();
}

int LiveNoteModel::bulletCount(const QString& section) const
{
    const auto which = CallPipeline::sectionFromString(section.toStdString());
    return which ? static_cast<int>(ChannelLivePad::bulletCount(note_, *which)) : 0;
}

int LiveNoteModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant LiveNoteModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0
        || static_cast<std::size_t>(index.row()) >= rows_.size()) {
        return {};
    }
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case IsHeaderRole:
        return row.isHeader;
    case SectionRole:
        return liveNoteText(CallPipeline::toString(row.section));
    case SymbolRole:
        return row.isHeader ? liveNoteText(CallPipeline::glyph(row.section)) : QString();
    case TitleRole:
        return row.isHeader ? QString::fromStdString(Support::Text::uppercased(CallPipeline::title(row.section)))
                            : QString();
    case RunsRole: {
        QVariantList runs;
        for (const CallPipeline::LiveNote::Run& run : row.bullet.runs) {
            runs.append(QVariantMap { { QStringLiteral("text"), QString::fromStdString(run.text) },
                { QStringLiteral("flagged"), run.flagged } });
        }
        return runs;
    }
    case StampRole:
        return row.bullet.refSeconds ? QString::fromStdString(CallPipeline::LiveNote::stamp(*row.bullet.refSeconds))
                                     : QString();
    case Qt::DisplayRole:
    case PlainTextRole:
        return QString::fromStdString(row.bullet.text());
    case IndentedRole:
        return !CallPipeline::isContext(row.section);
    default:
        return {};
    }
}

QHash<int, QByteArray> LiveNoteModel::roleNames() const
{
    return {
        { IsHeaderRole, "isHeader" },
        { SectionRole, "section" },
        { SymbolRole, "symbol" },
        { TitleRole, "title" },
        { RunsRole, "runs" },
        { StampRole, "stamp" },
        { PlainTextRole, "plainText" },
        { IndentedRole, "indented" },
    };
}

} // namespace CorvelleUI
