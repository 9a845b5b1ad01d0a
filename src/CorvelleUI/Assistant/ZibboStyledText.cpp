#include "CorvelleUI/Assistant/ZibboStyledText.h"

#include <algorithm>
#include <cmath>

#include <QCursor>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLine>

#include "CorvelleUI/GhostTheme.h"
#include "ZibboCore/ZibboTypewriter.h"

namespace CorvelleUI {

namespace Inline = ZibboCore::InlineMarkdown;

namespace {

const QString& monospaceFamily()
{
    static const QString family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    return family;
}

} // namespace

LinkOpener::LinkOpener(QObject* parent)
    : QObject(parent)
{
}

void LinkOpener::open(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

LinkOpener& LinkOpener::desktop()
{
    static LinkOpener opener;
    return opener;
}

ZibboStyledText::ZibboStyledText(QQuickItem* parent)
    : PaintedTextRuns(Relayout::beforeNextFrame, parent)
{
    setAntialiasing(true);
    reparse();
}

ZibboStyledText::~ZibboStyledText() = default;

const std::vector<ZibboStyledText::Look>& ZibboStyledText::replyLooks()
{
    // The sizes and weights of ReplyBlock, ReplyListBlock, ReplyQuoteBlock and ReplyTableBlock.
    static const std::vector<Look> looks { { 13, QFont::Normal }, { 17, QFont::Bold }, { 15, QFont::Bold },
        { 13.5, QFont::Bold }, { 12.5, QFont::Normal }, { 12.5, QFont::DemiBold } };
    return looks;
}

void ZibboStyledText::loadFaces(const std::vector<Look>& looks)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    // Every style the inline parser gives, and strong over emphasis and over code.
    static const QString sample = QStringLiteral(
        "plain **strong** *emphasis* ***both*** `code` **`strong code`** ~~struck~~ [link](https://example.com)");
    for (const Look& look : looks) {
        ZibboStyledText run;
        run.setPixelSize(look.pixelSize);
        run.setWeight(look.weight);
        run.setText(sample);
        run.layoutNow();
    }
}

void ZibboStyledText::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    reparse();
    Q_EMIT textChanged();
}

void ZibboStyledText::setWordAlphas(const QList<qreal>& alphas)
{
    if (alphas == wordAlphas_)
        return;
    wordAlphas_ = alphas;
    invalidate();
    Q_EMIT wordAlphasChanged();
}

QVariantList ZibboStyledText::wordAlphaList() const
{
    QVariantList list;
    for (qreal alpha : wordAlphas_)
        list.append(alpha);
    return list;
}

void ZibboStyledText::setWordAlphaList(const QVariantList& alphas)
{
    QList<qreal> values;
    for (const QVariant& alpha : alphas)
        values.append(alpha.toDouble());
    setWordAlphas(values);
}

void ZibboStyledText::setLinkColor(const QColor& color)
{
    if (color == linkColor_)
        return;
    linkColor_ = color;
    invalidate();
    Q_EMIT styleChanged();
}

void ZibboStyledText::setWeight(int weight)
{
    if (weight == weight_)
        return;
    weight_ = weight;
    invalidate();
    Q_EMIT styleChanged();
}

void ZibboStyledText::setOpener(LinkOpener* opener)
{
    if (opener == opener_)
        return;
    opener_ = opener;
    Q_EMIT openerChanged();
}

void ZibboStyledText::reparse()
{
    run_ = Inline::Cache::shared().parsed(text_.toStdString());
    const std::string& bytes = run_->display;
    utf16At_.assign(bytes.size() + 1, 0);
    int units = 0;
    for (std::size_t offset = 0; offset < bytes.size(); ++offset) {
        utf16At_[offset] = units;
        const auto byte = static_cast<unsigned char>(bytes[offset]);
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    utf16At_[bytes.size()] = units;
    display_ = clippedForDrawing(QString::fromStdString(bytes));
    links_.clear();
    for (const Inline::StyledRange& range : run_->ranges) {
        if (range.style == Inline::Style::link)
            links_.push_back({ utf16At_[range.begin], utf16At_[range.end], QString::fromStdString(range.target) });
    }
    setAcceptedMouseButtons(links_.empty() ? Qt::NoButton : Qt::LeftButton);
    setAcceptHoverEvents(!links_.empty());
    invalidate();
}

QFont ZibboStyledText::baseFont() const
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(GhostTheme::points(pixelSize()));
    font.setWeight(static_cast<QFont::Weight>(weight_));
    return font;
}

std::vector<ZibboStyledText::Tail> ZibboStyledText::tails() const
{
    std::vector<Tail> result;
    if (wordAlphas_.isEmpty() || !run_)
        return result;
    const auto words
        = ZibboCore::ZibboTypewriter::tailWordRanges(run_->display, static_cast<std::size_t>(wordAlphas_.size()));
    const qsizetype first = wordAlphas_.size() - static_cast<qsizetype>(words.size());
    for (std::size_t index = 0; index < words.size(); ++index) {
        const int begin = utf16At_[words[index].begin];
        const int end = std::min<int>(utf16At_[words[index].end], static_cast<int>(display_.size()));
        if (begin >= end)
            continue;
        const qreal alpha = std::clamp<qreal>(wordAlphas_[first + static_cast<qsizetype>(index)], 0, 1);
        result.push_back({ begin, end, alpha });
    }
    return result;
}

PaintedTextRuns::Runs ZibboStyledText::compose() const
{
    Runs composed { display_, {} };
    if (!run_)
        return composed;
    for (const Inline::StyledRange& range : run_->ranges) {
        QTextLayout::FormatRange format;
        format.start = utf16At_[range.begin];
        format.length = utf16At_[range.end] - format.start;
        switch (range.style) {
        case Inline::Style::strong:
            format.format.setFontWeight(std::max(weight_, static_cast<int>(QFont::Bold)));
            break;
        case Inline::Style::emphasis:
            format.format.setFontItalic(true);
            break;
        case Inline::Style::code:
            format.format.setFontFamilies({ monospaceFamily() });
            break;
        case Inline::Style::strikethrough:
            format.format.setFontStrikeOut(true);
            break;
        case Inline::Style::link:
            format.format.setForeground(linkColor_);
            format.format.setFontUnderline(true);
            break;
        }
        composed.formats.append(format);
    }
    // Tail words are drawn on their own, at their opacity and offset.
    for (const Tail& tail : tails()) {
        QTextLayout::FormatRange hidden;
        hidden.start = tail.begin;
        hidden.length = tail.end - tail.begin;
        hidden.format.setForeground(Qt::transparent);
        composed.formats.append(hidden);
    }
    return composed;
}

void ZibboStyledText::paint(QPainter* painter) const
{
    const QTextLayout* layout = textLayout();
    if (layout == nullptr)
        return;
    drawText(painter);
    for (const Tail& tail : tails()) {
        const bool inLink = std::any_of(links_.begin(), links_.end(),
            [&](const Link& link) { return tail.begin >= link.begin && tail.begin < link.end; });
        QColor color = inLink ? linkColor_ : this->color();
        color.setAlphaF(static_cast<float>(color.alphaF() * tail.alpha));
        painter->setPen(color);
        const QPointF lowered(0, (1 - tail.alpha) * ZibboCore::ZibboTypewriter::wordRise);
        for (const QGlyphRun& run : layout->glyphRuns(tail.begin, tail.end - tail.begin))
            painter->drawGlyphRun(lowered, run);
    }
}

const ZibboStyledText::Link* ZibboStyledText::linkAtPosition(QPointF point) const
{
    const QTextLayout* layout = textLayout();
    if (layout == nullptr || links_.empty())
        return nullptr;
    for (int index = 0; index < layout->lineCount(); ++index) {
        const QTextLine line = layout->lineAt(index);
        if (point.y() < line.y() || point.y() >= line.y() + line.height())
            continue;
        if (point.x() < line.x() || point.x() > line.x() + line.naturalTextWidth())
            return nullptr;
        const int position = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
        for (const Link& link : links_) {
            if (position >= link.begin && position < link.end)
                return &link;
        }
        return nullptr;
    }
    return nullptr;
}

QString ZibboStyledText::linkAt(qreal x, qreal y) const
{
    const Link* link = linkAtPosition({ x, y });
    return link ? link->target : QString();
}

QPointF ZibboStyledText::linkCenter(int link) const
{
    const QTextLayout* layout = textLayout();
    if (layout == nullptr || link < 0 || link >= static_cast<int>(links_.size()))
        return {};
    const int begin = links_[static_cast<std::size_t>(link)].begin;
    const QTextLine line = layout->lineForTextPosition(begin);
    if (!line.isValid())
        return {};
    const qreal left = line.cursorToX(begin);
    const qreal right = line.cursorToX(begin + 1);
    return { (left + right) / 2, line.y() + line.height() / 2 };
}

QVariantList ZibboStyledText::tailWords() const
{
    const QTextLayout* layout = textLayout();
    QVariantList words;
    if (layout == nullptr)
        return words;
    for (const Tail& tail : tails()) {
        const QTextLine line = layout->lineForTextPosition(tail.begin);
        words.append(QVariantMap {
            { QStringLiteral("text"), display_.mid(tail.begin, tail.end - tail.begin) },
            { QStringLiteral("opacity"), tail.alpha },
            { QStringLiteral("offset"), (1 - tail.alpha) * ZibboCore::ZibboTypewriter::wordRise },
            { QStringLiteral("x"), line.isValid() ? line.cursorToX(tail.begin) : 0.0 },
            { QStringLiteral("y"), line.isValid() ? line.y() : 0.0 },
        });
    }
    return words;
}

bool ZibboStyledText::activateLink(const QString& target)
{
    const auto link = Inline::openableLink(target.toStdString());
    if (!link)
        return false;
    const QUrl url(QString::fromStdString(*link), QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")))
        return false;
    (opener_ ? opener_.data() : &LinkOpener::desktop())->open(url);
    return true;
}

void ZibboStyledText::mousePressEvent(QMouseEvent* event)
{
    const Link* link = linkAtPosition(event->position());
    if (!link) {
        event->ignore();
        return;
    }
    pressedLink_ = link->target;
    event->accept();
}

void ZibboStyledText::mouseReleaseEvent(QMouseEvent* event)
{
    const Link* link = linkAtPosition(event->position());
    if (link && link->target == pressedLink_)
        activateLink(link->target);
    pressedLink_.clear();
    event->accept();
}

void ZibboStyledText::hoverMoveEvent(QHoverEvent* event)
{
    if (linkAtPosition(event->position()))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_ZibboStyledText.cpp"
