#include "CorvelleUI/Assistant/ZibboMarkdownBlockModel.h"

#include <algorithm>
#include <string>

#include <QVariantList>
#include <QVariantMap>

#include "CorvelleUI/Assistant/DraftTypes.h"
#include "ZibboCore/ZibboTypewriter.h"

namespace CorvelleUI {

namespace Markdown = ZibboCore::ZibboMarkdown;

namespace {

QString qstring(const std::string& text)
{
    return QString::fromStdString(text);
}

QStringList qstrings(const std::vector<std::string>& texts)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts)
        list.append(qstring(text));
    return list;
}

bool isNote(const Markdown::Block& block)
{
    return std::holds_alternative<Markdown::NoteDraft>(block);
}

bool isDraft(const Markdown::Block& block)
{
    return isNote(block) || std::holds_alternative<Markdown::EmailDraftBlock>(block)
        || std::holds_alternative<Markdown::EventDraftBlock>(block);
}

// A note shown as code reads as the fence's body would: its heading, a blank line, its body.
QString noteAsCode(const Markdown::NoteDraft& note)
{
    return qstring("# " + note.title + "\n\n" + note.body);
}

// What a role reads for a block that has no such field, typed so that views can bind to it.
QVariant emptyValue(int role)
{
    switch (role) {
    case ZibboMarkdownBlockModel::LevelRole:
    case ZibboMarkdownBlockModel::NumberColumnWidthRole:
        return 0;
    case ZibboMarkdownBlockModel::ItemsRole:
    case ZibboMarkdownBlockModel::HeadersRole:
        return QStringList();
    case ZibboMarkdownBlockModel::RowsRole:
    case ZibboMarkdownBlockModel::CellsRole:
        return QVariantList();
    case ZibboMarkdownBlockModel::IsSavedRole:
        return false;
    case ZibboMarkdownBlockModel::DraftRole:
        return {};
    default:
        return QString();
    }
}

} // namespace

ZibboMarkdownBlockModel::ZibboMarkdownBlockModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int ZibboMarkdownBlockModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(blocks_.size());
}

int ZibboMarkdownBlockModel::numberColumnWidth(std::size_t count)
{
    return 8 * static_cast<int>(std::to_string(std::max<std::size_t>(count, 1)).size()) + 6;
}

bool ZibboMarkdownBlockModel::showsNoteAsCode() const
{
    return nestingLevel_ > 1;
}

QString ZibboMarkdownBlockModel::draftId(int row) const
{
    return messageId_ + QLatin1Char('#') + QString::number(row);
}

QVariant ZibboMarkdownBlockModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const Markdown::Block& block = blocks_[static_cast<std::size_t>(row)];
    const bool last = row + 1 == rowCount();
    const bool fadesWhole = last && blockAlpha_ >= 0;
    switch (role) {
    case GapAboveRole:
        if (row == 0)
            return 0;
        return std::holds_alternative<Markdown::Heading>(block) || (isNote(block) && !showsNoteAsCode()) ? 10 : 6;
    case TailAlphasRole:
        return last && !fadesWhole ? wordAlphaList() : QVariantList();
    case BlockOpacityRole:
        return fadesWhole ? blockAlpha_ : 1.0;
    case BlockOffsetRole:
        return fadesWhole ? (1.0 - blockAlpha_) * ZibboCore::ZibboTypewriter::blockRise : 0.0;
    case DraftIdRole:
        return isDraft(block) ? draftId(row) : QString();
    default:
        break;
    }
    QVariant value = std::visit(
        [&](const auto& payload) -> QVariant {
            using Payload = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<Payload, Markdown::Heading>) {
                if (role == KindRole)
                    return QStringLiteral("heading");
                if (role == TextRole)
                    return qstring(payload.text);
                if (role == LevelRole)
                    return payload.level;
            } else if constexpr (std::is_same_v<Payload, Markdown::Paragraph>) {
                if (role == KindRole)
                    return QStringLiteral("paragraph");
                if (role == TextRole)
                    return qstring(payload.text);
            } else if constexpr (std::is_same_v<Payload, Markdown::Blockquote>) {
                if (role == KindRole)
                    return QStringLiteral("quote");
                if (role == TextRole)
                    return qstring(payload.text);
            } else if constexpr (std::is_same_v<Payload, Markdown::Code>) {
                if (role == KindRole)
                    return QStringLiteral("code");
                if (role == TextRole)
                    return qstring(payload.text);
            } else if constexpr (std::is_same_v<Payload, Markdown::BulletList>) {
                if (role == KindRole)
                    return QStringLiteral("bullets");
                if (role == ItemsRole)
                    return qstrings(payload.items);
            } else if constexpr (std::is_same_v<Payload, Markdown::NumberedList>) {
                if (role == KindRole)
                    return QStringLiteral("numbers");
                if (role == ItemsRole)
                    return qstrings(payload.items);
                if (role == NumberColumnWidthRole)
                    return numberColumnWidth(payload.items.size());
            } else if constexpr (std::is_same_v<Payload, Markdown::HorizontalRule>) {
                if (role == KindRole)
                    return QStringLiteral("rule");
            } else if constexpr (std::is_same_v<Payload, Markdown::Table>) {
                if (role == KindRole)
                    return QStringLiteral("table");
                if (role == HeadersRole)
                    return qstrings(payload.headers);
                if (role == CellsRole)
                    return cells(payload);
                if (role == RowsRole) {
                    QVariantList rows;
                    for (const auto& cells : payload.rows) {
                        QStringList padded = qstrings(cells);
                        while (padded.size() < static_cast<qsizetype>(payload.headers.size()))
                            padded.append(QString());
                        padded.resize(static_cast<qsizetype>(payload.headers.size()));
                        rows.append(padded);
                    }
                    return rows;
                }
            } else if constexpr (std::is_same_v<Payload, Markdown::NoteDraft>) {
                if (showsNoteAsCode()) {
                    if (role == KindRole)
                        return QStringLiteral("code");
                    if (role == TextRole)
                        return noteAsCode(payload);
                    return {};
                }
                if (role == KindRole)
                    return QStringLiteral("note");
                if (role == TitleRole)
                    return qstring(payload.title);
                if (role == BodyRole)
                    return qstring(payload.body);
                if (role == IsSavedRole)
                    return savedDraftIds_.contains(draftId(row));
            } else if constexpr (std::is_same_v<Payload, Markdown::EmailDraftBlock>) {
                if (role == KindRole)
                    return QStringLiteral("email");
                if (role == DraftRole) {
                    ZibboCore::EmailDraft draft = payload.draft;
                    draft.id = draftId(row).toStdString();
                    return QVariant::fromValue(draft);
                }
            } else if constexpr (std::is_same_v<Payload, Markdown::EventDraftBlock>) {
                if (role == KindRole)
                    return QStringLiteral("event");
                if (role == DraftRole) {
                    ZibboCore::EventDraft draft = payload.draft;
                    draft.id = draftId(row).toStdString();
                    return QVariant::fromValue(draft);
                }
            }
            return {};
        },
        block);
    return value.isValid() || role < KindRole ? value : emptyValue(role);
}

QVariantList ZibboMarkdownBlockModel::cells(const Markdown::Table& table)
{
    QVariantList cells;
    const auto cell = [&](const std::string& text, int row, int column) {
        cells.append(QVariantMap { { QStringLiteral("text"), qstring(text) }, { QStringLiteral("row"), row },
            { QStringLiteral("column"), column } });
    };
    for (std::size_t column = 0; column < table.headers.size(); ++column)
        cell(table.headers[column], -1, static_cast<int>(column));
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        for (std::size_t column = 0; column < table.headers.size(); ++column)
            cell(column < table.rows[row].size() ? table.rows[row][column] : std::string(), static_cast<int>(row),
                static_cast<int>(column));
    }
    return cells;
}

QHash<int, QByteArray> ZibboMarkdownBlockModel::roleNames() const
{
    return {
        { KindRole, "kind" },
        { TextRole, "text" },
        { LevelRole, "level" },
        { ItemsRole, "items" },
        { HeadersRole, "headers" },
        { RowsRole, "rows" },
        { CellsRole, "cells" },
        { DraftIdRole, "draftId" },
        { TitleRole, "title" },
        { BodyRole, "body" },
        { IsSavedRole, "isSaved" },
        { DraftRole, "draft" },
        { GapAboveRole, "gapAbove" },
        { NumberColumnWidthRole, "numberColumnWidth" },
        { TailAlphasRole, "tailAlphas" },
        { BlockOpacityRole, "blockOpacity" },
        { BlockOffsetRole, "blockOffset" },
    };
}

void ZibboMarkdownBlockModel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    reparse();
    Q_EMIT textChanged();
}

void ZibboMarkdownBlockModel::setBlockLimit(int limit)
{
    limit = std::max(limit, 0);
    if (limit == blockLimit_)
        return;
    blockLimit_ = limit;
    reparse();
    Q_EMIT blockLimitChanged();
}

void ZibboMarkdownBlockModel::reparse()
{
    std::string source = text_.toStdString();
    bool leftOut = false;
    if (blockLimit_ > 0 && source.size() > byteLimit) {
        // Cut at the last line feed within the limit, else before the character the limit falls in.
        std::size_t cut = source.rfind('\n', byteLimit);
        if (cut == std::string::npos || cut == 0) {
            cut = byteLimit;
            while (cut > 0 && (static_cast<unsigned char>(source[cut]) & 0xC0) == 0x80)
                --cut;
        }
        source.resize(cut);
        leftOut = true;
    }
    std::vector<Markdown::Block> parsed = Markdown::parse(source);
    if (blockLimit_ > 0 && parsed.size() >= static_cast<std::size_t>(blockLimit_)
        && (leftOut || parsed.size() > static_cast<std::size_t>(blockLimit_))) {
        parsed.resize(static_cast<std::size_t>(blockLimit_ - 1));
        leftOut = true;
    }
    if (leftOut)
        parsed.emplace_back(Markdown::Paragraph { leftOutNotice });
    const std::size_t previousCount = blocks_.size();
    const std::size_t kept = std::min(previousCount, parsed.size());
    int firstChanged = -1;
    int lastChanged = -1;
    for (std::size_t row = 0; row < kept; ++row) {
        if (blocks_[row] == parsed[row])
            continue;
        blocks_[row] = std::move(parsed[row]);
        if (firstChanged < 0)
            firstChanged = static_cast<int>(row);
        lastChanged = static_cast<int>(row);
    }
    // The last row's tail and gap depend on which row is last.
    if (previousCount > 0 && parsed.size() != previousCount && previousCount - 1 < kept) {
        firstChanged = firstChanged < 0 ? static_cast<int>(previousCount - 1) : firstChanged;
        lastChanged = std::max(lastChanged, static_cast<int>(previousCount - 1));
    }
    if (firstChanged >= 0)
        Q_EMIT dataChanged(index(firstChanged), index(lastChanged));
    if (parsed.size() > previousCount) {
        beginInsertRows({}, static_cast<int>(previousCount), static_cast<int>(parsed.size() - 1));
        for (std::size_t row = previousCount; row < parsed.size(); ++row)
            blocks_.push_back(std::move(parsed[row]));
        endInsertRows();
        Q_EMIT countChanged();
    } else if (parsed.size() < previousCount) {
        beginRemoveRows({}, static_cast<int>(parsed.size()), static_cast<int>(previousCount - 1));
        blocks_.resize(parsed.size());
        endRemoveRows();
        if (!blocks_.empty())
            Q_EMIT dataChanged(index(rowCount() - 1), index(rowCount() - 1));
        Q_EMIT countChanged();
    }
}

void ZibboMarkdownBlockModel::setMessageId(const QString& messageId)
{
    if (messageId == messageId_)
        return;
    messageId_ = messageId;
    changedWhere(isDraft, { DraftIdRole, IsSavedRole, DraftRole });
    Q_EMIT messageIdChanged();
}

void ZibboMarkdownBlockModel::setSavedDraftIds(const QStringList& ids)
{
    if (ids == savedDraftIds_)
        return;
    savedDraftIds_ = ids;
    changedWhere(isNote, { IsSavedRole });
    Q_EMIT savedDraftIdsChanged();
}

void ZibboMarkdownBlockModel::setWordAlphas(const QList<qreal>& alphas)
{
    if (alphas == wordAlphas_)
        return;
    wordAlphas_ = alphas;
    tailMoved(rowCount() - 1);
}

QVariantList ZibboMarkdownBlockModel::wordAlphaList() const
{
    QVariantList list;
    for (qreal alpha : wordAlphas_)
        list.append(alpha);
    return list;
}

void ZibboMarkdownBlockModel::setWordAlphaList(const QVariantList& alphas)
{
    QList<qreal> values;
    for (const QVariant& alpha : alphas)
        values.append(alpha.toDouble());
    setWordAlphas(values);
}

void ZibboMarkdownBlockModel::setBlockAlpha(qreal alpha)
{
    if (alpha < 0)
        alpha = -1;
    if (alpha == blockAlpha_)
        return;
    blockAlpha_ = alpha;
    tailMoved(rowCount() - 1);
}

void ZibboMarkdownBlockModel::setNestingLevel(int level)
{
    if (level == nestingLevel_)
        return;
    nestingLevel_ = level;
    changedWhere(isNote, {});
    Q_EMIT nestingLevelChanged();
}

void ZibboMarkdownBlockModel::tailMoved(int last)
{
    if (last >= 0)
        Q_EMIT dataChanged(index(last), index(last), { TailAlphasRole, BlockOpacityRole, BlockOffsetRole });
    Q_EMIT tailChanged();
}

void ZibboMarkdownBlockModel::changedWhere(bool (*kind)(const Markdown::Block&), const QList<int>& roles)
{
    for (std::size_t row = 0; row < blocks_.size(); ++row) {
        if (kind(blocks_[row]))
            Q_EMIT dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)), roles);
    }
}

} // namespace CorvelleUI
