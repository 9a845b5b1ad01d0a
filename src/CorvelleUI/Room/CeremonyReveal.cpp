#include "CorvelleUI/Room/CeremonyReveal.h"

#include <algorithm>

#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTimer>

namespace CorvelleUI {

namespace {

// The offsets where each grapheme cluster ends.
std::vector<int> ceremonyRevealBreaks(const QString& text)
{
    std::vector<int> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toStart();
    while (finder.toNextBoundary() != -1) {
        if (finder.position() > 0) {
            ends.push_back(static_cast<int>(finder.position()));
        }
    }
    return ends;
}

} // namespace

RoomDelay roomTimerDelay(QObject* context)
{
    return [guard = QPointer<QObject>(context)](double seconds, std::function<void()> action) {
        if (!guard) {
            return;
        }
        QTimer::singleShot(static_cast<int>(seconds * 1000 + 0.5), guard.data(), std::move(action));
    };
}

CeremonyReveal::CeremonyReveal(QObject* parent)
    : QObject(parent)
    , delay_(roomTimerDelay(this))
{
}

void CeremonyReveal::setName(const QString& name)
{
    if (name == name_) {
        return;
    }
    name_ = name;
    Q_EMIT nameChanged();
    Q_EMIT shownChanged();
}

void CeremonyReveal::setReduced(bool reduced)
{
    if (reduced == reduced_) {
        return;
    }
    reduced_ = reduced;
    Q_EMIT reducedChanged();
    Q_EMIT shownChanged();
}

int CeremonyReveal::length() const
{
    return static_cast<int>(ceremonyRevealBreaks(name_).size());
}

QString CeremonyReveal::visibleText() const
{
    if (reduced_) {
        return name_;
    }
    const auto ends = ceremonyRevealBreaks(name_);
    if (shown_ <= 0 || ends.empty()) {
        return {};
    }
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(shown_), ends.size());
    return name_.left(ends[count - 1]);
}

double CeremonyReveal::letterInterval(int characters)
{
    return std::max(shortestLetterSeconds, wholeNameSeconds / std::max(1, characters < 2 ? 1 : characters));
}

void CeremonyReveal::start()
{
    if (started_ || reduced_) {
        return;
    }
    started_ = true;
    revealNext();
}

void CeremonyReveal::revealNext()
{
    const int characters = length();
    if (shown_ >= characters) {
        return;
    }
    const double wait = shown_ == 0 ? firstLetterSeconds : letterInterval(characters);
    delay_(wait, [guard = QPointer<CeremonyReveal>(this)] {
        if (!guard) {
            return;
        }
        ++guard->shown_;
        Q_EMIT guard->shownChanged();
        guard->revealNext();
    });
}

} // namespace CorvelleUI
