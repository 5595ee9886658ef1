#pragma once

#include "bloc/base_bloc.h"
#include "model/pump.h"
#include "resources/pump_frame_decoder.h"
#include "resources/repository.h"
#include "resources/stream.h"

#include <QByteArray>
#include <QList>

class QTimer;

// Loads the station's pumps and keeps them current from the live feed.
//
// It also knows whether what it publishes can be trusted: while the feed is down (dropped,
// reconnecting, silent past its allowance, or never connected) the states may be out of date,
// because changes published meanwhile are lost; the broker replays nothing. When the feed is
// back after being down, the pumps are loaded again, and only once that load has succeeded on
// a feed that stayed up are the states current again. A load that fails is tried again while
// the feed stays up; the list on screen is kept meanwhile.
class PumpsBloc : public BaseBloc {
    Q_OBJECT
public:
    static constexpr int kReloadRetryMs = 5'000;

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
    void updatePumps(const QList<Pump>& live);
    void dispose();

    // What the page's feed reports: a connection that got its CONNECTED, and one that ended or
    // an attempt that failed.
    void onFeedConnected();
    void onFeedLost();
    // Whether the pump states published may be out of date (see above).
    bool statesMayBeStale() const { return stale_; }
    // How long a failed reload waits before it is tried again.
    void setReloadRetryMs(int ms);

    // The length of a grid holding n pumps: the next multiple of five.
    static qsizetype paddedLength(qsizetype n);

signals:
    void statesMayBeStaleChanged(bool stale);

private:
    // For each current pump, the position of the live pump that replaces it, or -1.
    QList<qsizetype> matchLive(const QList<Pump>& live) const;
    // The merge of updatePumps(). With fromDecoder, live is the decoder's last frame, and a cell
    // that took the pump at the same position of the frame before is left alone when the decoder
    // read that pump from unchanged JSON: it already holds the very same pump.
    void merge(const QList<Pump>& live, bool fromDecoder);
    // Publishes a list in which the given cells hold the given live pumps.
    void replaceCells(const QList<qsizetype>& cells, const QList<qsizetype>& matches,
                      const QList<Pump>& live);
    void restart(QList<Pump> pumps);
    // Loads the pumps again after the feed came back; one load at a time.
    QCoro::Task<void> reloadAfterFeed();
    void setStale(bool stale);

    Repository repository_;
    Stream<QList<Pump>> pumps_;
    QList<Pump> current_;
    PumpFrameDecoder decoder_;
    // What each cell took from the decoder's last frame (see merge()); empty when the cells do
    // not come from that frame.
    QList<qsizetype> sources_;
    // The list published before current_ and the cells in which the two differ. Listeners let go
    // of a list when the next one arrives, so the next merge can usually bring this one up to
    // date in place instead of copying every pump of current_.
    QList<Pump> previous_;
    QList<qsizetype> previousDiffers_;

    bool feedLive_ = false;
    bool missedFrames_ = false; // frames may have been lost since the list was loaded
    bool stale_ = false;
    bool reloading_ = false;
    int feedLosses_ = 0;
    QTimer* reloadRetry_ = nullptr;
};
