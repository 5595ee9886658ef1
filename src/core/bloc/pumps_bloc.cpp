#include "bloc/pumps_bloc.h"

#include <QDebug>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <exception>
#include <utility>

PumpsBloc::PumpsBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)), reloadRetry_(new QTimer(this)) {
    reloadRetry_->setSingleShot(true);
    reloadRetry_->setInterval(kReloadRetryMs);
    connect(reloadRetry_, &QTimer::timeout, this, [this] {
        if (feedLive_ && missedFrames_)
            reloadAfterFeed();
    });
}

PumpsBloc::~PumpsBloc() {
    dispose();
}

qsizetype PumpsBloc::paddedLength(qsizetype n) {
    return n <= 0 ? 0 : (n + 4) / 5 * 5;
}

QCoro::Task<void> PumpsBloc::fetchPumps() {
    QPointer<PumpsBloc> self(this);
    try {
        const PumpMonitorResponse reply = co_await repository_.doPumpMonitorApiCall();
        if (!self || pumps_.isClosed())
            co_return;
        if (!reply.base.isSuccess()) {
            pumps_.addError(QString());
            co_return;
        }
        applyMonitor(reply.monitor);
    } catch (const std::exception& error) {
        if (!self || pumps_.isClosed())
            co_return;
        qWarning().noquote() << "Pump monitor failed:" << error.what();
        pumps_.addError(QString::fromUtf8(error.what()));
    }
}

void PumpsBloc::applyMonitor(const std::optional<QList<Pump>>& monitor) {
    QList<Pump> pumps = monitor.value_or(QList<Pump>{});
    pumps.resize(paddedLength(pumps.size()));
    restart(std::move(pumps));
    pumps_.add(current_);
}

void PumpsBloc::restart(QList<Pump> pumps) {
    current_ = std::move(pumps);
    sources_.clear();
    previous_.clear();
    previousDiffers_.clear();
}

void PumpsBloc::retry() {
    pumps_.add(std::nullopt);
    fetchPumps();
}

void PumpsBloc::onFrame(const QByteArray& body) {
    if (decoder_.read(body))
        merge(decoder_.lastPumps(), true);
    else
        sources_.clear();
}

void PumpsBloc::updatePumps(const QList<Pump>& live) {
    merge(live, false);
}

QList<qsizetype> PumpsBloc::matchLive(const QList<Pump>& live) const {
    // First live pump per number; placeholders (no number) match only placeholders.
    QHash<QString, qsizetype> firstByNumber;
    firstByNumber.reserve(live.size());
    qsizetype firstPlaceholder = -1;
    for (qsizetype i = 0; i < live.size(); ++i) {
        if (live[i].fp) {
            if (!firstByNumber.contains(*live[i].fp))
                firstByNumber.insert(*live[i].fp, i);
        } else if (firstPlaceholder < 0) {
            firstPlaceholder = i;
        }
    }
    QList<qsizetype> matches(current_.size(), -1);
    for (qsizetype i = 0; i < current_.size(); ++i) {
        const std::optional<QString>& number = current_[i].fp;
        qsizetype match = firstPlaceholder;
        if (number) {
            const auto it = firstByNumber.constFind(*number);
            match = it == firstByNumber.constEnd() ? -1 : *it;
        }
        matches[i] = match;
    }
    return matches;
}

void PumpsBloc::merge(const QList<Pump>& live, bool fromDecoder) {
    if (current_.isEmpty() || live.isEmpty()) {
        sources_.clear();
        return;
    }
    const QList<qsizetype> matches = matchLive(live);
    const bool sameSources = fromDecoder && sources_.size() == matches.size();
    QList<qsizetype> changed;
    qsizetype replaced = 0;
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const qsizetype match = matches[i];
        if (match < 0)
            continue;
        ++replaced;
        if (!sameSources || sources_.at(i) != match || !decoder_.isUnchanged(match))
            changed.append(i);
    }
    replaceCells(changed, matches, live);
    if (fromDecoder)
        sources_ = matches;
    else
        sources_.clear();
    // One emission per replaced pump, all carrying the same list. Emitting after the whole
    // merge keeps it linear: a listener holding the previous list would otherwise force a full
    // copy of the list on every replacement.
    for (qsizetype i = 0; i < replaced; ++i)
        pumps_.add(current_);
}

void PumpsBloc::replaceCells(const QList<qsizetype>& cells, const QList<qsizetype>& matches,
                             const QList<Pump>& live) {
    if (cells.isEmpty())
        return;
    // The list published before the current one differs from it only in the cells the last
    // merge replaced; once its listeners have let go of it, catching up on those is cheaper than
    // copying the whole current list. Should a listener still hold it, writing to it copies it
    // first, as any shared list does.
    QList<Pump> next;
    if (previous_.size() == current_.size()) {
        next = std::move(previous_);
        for (const qsizetype i : std::as_const(previousDiffers_))
            next[i] = current_.at(i);
    } else {
        next = current_;
    }
    for (const qsizetype i : cells)
        next[i] = live.at(matches.at(i));
    previous_ = std::move(current_);
    current_ = std::move(next);
    previousDiffers_ = cells;
}

void PumpsBloc::dispose() {
    reloadRetry_->stop();
    pumps_.close();
}

void PumpsBloc::setReloadRetryMs(int ms) {
    reloadRetry_->setInterval(ms);
}

void PumpsBloc::onFeedConnected() {
    feedLive_ = true;
    if (missedFrames_)
        reloadAfterFeed();
}

void PumpsBloc::onFeedLost() {
    feedLive_ = false;
    missedFrames_ = true;
    ++feedLosses_;
    reloadRetry_->stop();
    setStale(true);
}

void PumpsBloc::setStale(bool stale) {
    if (stale == stale_)
        return;
    stale_ = stale;
    emit statesMayBeStaleChanged(stale);
}

QCoro::Task<void> PumpsBloc::reloadAfterFeed() {
    // The load in flight looks again when it ends if the feed was lost meanwhile.
    if (reloading_ || pumps_.isClosed())
        co_return;
    reloading_ = true;
    const int losses = feedLosses_;
    QPointer<PumpsBloc> self(this);
    std::optional<PumpMonitorResponse> reply;
    try {
        reply = co_await repository_.doPumpMonitorApiCall();
    } catch (const std::exception& error) {
        if (self)
            qWarning().noquote() << "Pump monitor reload failed:" << error.what();
    }
    if (!self)
        co_return;
    reloading_ = false;
    if (pumps_.isClosed())
        co_return;
    const bool loaded = reply && reply->base.isSuccess();
    // Whatever the feed did meanwhile, a list read now is newer than the one shown.
    if (loaded)
        applyMonitor(reply->monitor);
    if (!feedLive_)
        co_return; // the next connection loads again
    if (!loaded) {
        reloadRetry_->start();
    } else if (losses != feedLosses_) {
        reloadAfterFeed(); // lost and back while loading: frames may be missing again
    } else {
        missedFrames_ = false;
        setStale(false);
    }
}
