#pragma once

#include "bloc/base_bloc.h"
#include "model/pump.h"
#include "resources/pump_frame_decoder.h"
#include "resources/repository.h"
#include "resources/stream.h"

#include <QByteArray>
#include <QList>

// Loads the station's pumps and keeps them current from the live feed.
class PumpsBloc : public BaseBloc {
    Q_OBJECT
public:
    explicit PumpsBloc(Repository repository, QObject* parent = nullptr);
    ~PumpsBloc() override;

    Stream<QList<Pump>>& pumps() { return pumps_; }
    const QList<Pump>& currentPumps() const { return current_; }

    // Loads the pumps, padded with empty pumps to a multiple of five, and publishes them.
    QCoro::Task<void> fetchPumps();
    // Takes a successful monitor reply's list as the current list (padded) and publishes it.
    void applyMonitor(const std::optional<QList<Pump>>& monitor);
    // Shows the loading state again, then fetches.
    void retry();
    // A live message body; malformed frames and frames without "content" change nothing.
    void onFrame(const QByteArray& body);
    // Replaces, in place, each current pump by the first live pump with the same number and
    // publishes the list once per replaced pump. Unknown pumps are dropped; nothing happens
    // while no list is loaded.
    void updatePumps(QList<Pump> live);
    void dispose();

    // The length of a grid holding n pumps: the next multiple of five.
    static qsizetype paddedLength(qsizetype n);

private:
    Repository repository_;
    Stream<QList<Pump>> pumps_;
    QList<Pump> current_;
    PumpFrameDecoder decoder_;
};
