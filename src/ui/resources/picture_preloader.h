#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Decodes the pictures the first screen is sure to need on a second processor while the
// program is still setting up, so that the first picture of the pump monitor does not wait for
// a score of PNG files to be decoded one after the other.
//
// Each decoded picture is handed out once, to whichever asks for it first; a picture asked for
// before its turn is decoded by the caller (it is taken out of the queue), one being decoded is
// waited for. What nobody asked for is dropped by release(). Like Qt's own pixmap cache, it is
// process-wide: the callers are free functions deep in the widgets.
class PicturePreloader {
public:
    // Starts decoding the files in this order. A second call adds to the queue.
    static void start(const QStringList& paths);
    // The decoded picture of path, or a null image when it was not preloaded (any more).
    static QImage take(const QString& path);
    // The picture of path: the preloaded one when there is one, else decoded here.
    static QImage imageOf(const QString& path);
    // Stops decoding and drops what was not taken.
    static void release();
};
