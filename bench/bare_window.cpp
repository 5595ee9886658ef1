// The start-up anchor for startup_bench: the least a Qt Widgets program does to put a text on the
// screen. A window the size of the terminal's (the screen's available area, maximised) paints one
// text and, at its first paint, logs the start-up line the terminal logs for its first painted
// pump monitor, through the same logging category, once that paint has ended, so both are timed
// the same way.
#include <QApplication>
#include <QLoggingCategory>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

Q_LOGGING_CATEGORY(lcStartup, "varko.startup", QtWarningMsg)

namespace {

class TextWindow : public QWidget {
public:
    TextWindow() { setWindowTitle(QStringLiteral("Varko")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Monitor de bombas"));
        if (!painted_) {
            painted_ = true;
            // Said once the paint pass has ended and its picture is handed to the screen, as the
            // terminal says it.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    qCInfo(lcStartup,
                           "pump monitor painted: 1 text in a %dx%d window (bare window)", width(),
                           height());
                },
                Qt::QueuedConnection);
        }
    }

private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TextWindow window;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    return app.exec();
}
