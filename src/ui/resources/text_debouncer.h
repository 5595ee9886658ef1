#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QTimer;

// The pipeline behind the search fields: pushed texts are passed on only after no further push
// for the delay, and only when they differ from the last text passed on (the first one always
// passes). After close() nothing is passed on any more.
class TextDebouncer : public QObject {
    Q_OBJECT
public:
    TextDebouncer(int delayMs, std::function<void(const QString&)> onText,
                  QObject* parent = nullptr);

    void push(const QString& text);
    void close();
    int delay() const;
    bool isPending() const;

private:
    void flush();

    QTimer* timer_;
    std::function<void(const QString&)> onText_;
    QString pending_;
    std::optional<QString> last_;
    bool closed_ = false;
};
