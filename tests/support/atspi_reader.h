#pragma once

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>

class AtSpiReaderWorker;

// A screen reader on the accessibility bus, in a thread of its own: it walks every
// application's accessible tree over and over (names, roles, states, children, extents, texts),
// as a reader browsing the screen does, and asks about the source and the child of every event
// the applications send (children added or removed, states, names, focus), as one following the
// changes does. It only talks D-Bus: nothing of the widgets is touched from its thread, so what
// it reads goes through the platform's accessibility bridge exactly as an assistive tool's
// requests do.
class AtSpiReader {
public:
    // The address of the accessibility bus, asked of its launcher on the session bus; empty
    // (with the reason in `error`) when there is none.
    static QString busAddress(QString* error);

    explicit AtSpiReader(QString busAddress);
    ~AtSpiReader();
    AtSpiReader(const AtSpiReader&) = delete;
    AtSpiReader& operator=(const AtSpiReader&) = delete;

    // Connects, registers for the events a screen reader listens to and starts reading; false
    // when the bus refused the connection.
    bool start();
    void stop();

    // Complete passes over the trees since start().
    int passes() const { return passes_.load(); }
    int nodesRead() const { return nodes_.load(); }
    int eventsRead() const { return events_.load(); }
    // The accessible names read in the last complete pass.
    QSet<QString> lastPassNames() const;

private:
    friend class AtSpiReaderWorker;
    void finishPass(QSet<QString> names);

    QString address_;
    QThread thread_;
    AtSpiReaderWorker* worker_ = nullptr;
    std::atomic<int> passes_{0};
    std::atomic<int> nodes_{0};
    std::atomic<int> events_{0};
    mutable QMutex mutex_;
    QSet<QString> lastPassNames_;
};
