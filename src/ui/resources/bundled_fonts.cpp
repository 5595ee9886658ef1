#include "resources/bundled_fonts.h"

#include <QApplication>
#include <QDebug>
#include <QFont>
#include <QFontDatabase>
#include <QResource>

namespace {

bool addFace(const QString& path) {
    const QResource resource(path);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return false;
    // The face is stored uncompressed, so Qt reads it where it lies in the executable instead
    // of a copy on the heap.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                                     qsizetype(resource.size()));
    return QFontDatabase::addApplicationFontFromData(bytes) >= 0;
}

} // namespace

QString BundledFonts::family() {
    return QStringLiteral("DejaVu Sans");
}

bool BundledFonts::install() {
    const bool added = addFace(QStringLiteral(":/fonts/DejaVuSans.ttf")) &&
                       addFace(QStringLiteral(":/fonts/DejaVuSans-Bold.ttf"));
    if (!added) {
        qWarning() << "The bundled font could not be loaded; the platform's font is used";
        return false;
    }
    QFont font(family());
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
    return true;
}
