#include "bloc/pumps_bloc.h"

#include <QDebug>
#include <QHash>
#include <QPointer>
#include <exception>

PumpsBloc::PumpsBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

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
    current_ = monitor.value_or(QList<Pump>{});
    current_.resize(paddedLength(current_.size()));
    pumps_.add(current_);
}

void PumpsBloc::retry() {
    pumps_.add(std::nullopt);
    fetchPumps();
}

void PumpsBloc::onFrame(const QByteArray& body) {
    if (auto live = decoder_.decode(body))
        updatePumps(std::move(*live));
}

void PumpsBloc::updatePumps(QList<Pump> live) {
    if (current_.isEmpty() || live.isEmpty())
        return;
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
    // Which live pump replaces each current one, and how often each live pump is taken: one
    // taken once is moved into place, one taken more often (repeated numbers) is copied.
    QList<qsizetype> matches(current_.size(), -1);
    QList<int> uses(live.size(), 0);
    qsizetype replaced = 0;
    for (qsizetype i = 0; i < current_.size(); ++i) {
        const std::optional<QString>& number = current_[i].fp;
        qsizetype match = firstPlaceholder;
        if (number) {
            const auto it = firstByNumber.constFind(*number);
            match = it == firstByNumber.constEnd() ? -1 : *it;
        }
        if (match < 0)
            continue;
        matches[i] = match;
        ++uses[match];
        ++replaced;
    }
    for (qsizetype i = 0; i < current_.size(); ++i) {
        const qsizetype match = matches[i];
        if (match < 0)
            continue;
        if (--uses[match] == 0)
            current_[i] = std::move(live[match]);
        else
            current_[i] = live[match];
    }
    // One emission per replaced pump, all carrying the same list. Emitting after the whole
    // merge keeps it linear: a listener holding the previous list would otherwise force a full
    // copy of the list on every replacement.
    for (qsizetype i = 0; i < replaced; ++i)
        pumps_.add(current_);
}

void PumpsBloc::dispose() {
    pumps_.close();
}
