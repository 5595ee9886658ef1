#include "resources/picture_preloader.h"

#include <QHash>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>
#include <optional>

namespace {

struct Store {
    QMutex mutex;
    QWaitCondition decoded;
    QStringList queue;               // not started yet
    std::optional<QString> decoding; // the one the worker is on
    QHash<QString, QImage> ready;    // decoded, not taken yet
    quint64 releases = 0;            // a picture decoded across a release() is dropped
    bool working = false;
};

Store& store() {
    static Store instance;
    return instance;
}

void work() {
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    while (!s.queue.isEmpty()) {
        const QString path = s.queue.takeFirst();
        s.decoding = path;
        const quint64 releases = s.releases;
        lock.unlock();
        QImage image(path);
        lock.relock();
        s.decoding.reset();
        if (releases == s.releases)
            s.ready.insert(path, std::move(image));
        s.decoded.wakeAll();
    }
    s.working = false;
}

} // namespace

void PicturePreloader::start(const QStringList& paths) {
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    s.queue += paths;
    if (s.working || s.queue.isEmpty())
        return;
    s.working = true;
    QThreadPool::globalInstance()->start(work);
}

QImage PicturePreloader::take(const QString& path) {
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    // Not started: decoding it here is as quick as waiting for its turn.
    if (s.queue.removeAll(path) > 0)
        return {};
    while (s.decoding == path)
        s.decoded.wait(&s.mutex);
    return s.ready.take(path);
}

QImage PicturePreloader::imageOf(const QString& path) {
    QImage image = take(path);
    return image.isNull() ? QImage(path) : image;
}

void PicturePreloader::release() {
    Store& s = store();
    QMutexLocker lock(&s.mutex);
    s.queue.clear();
    s.ready.clear();
    ++s.releases;
}
