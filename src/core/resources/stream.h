#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The observable a bloc publishes a list on. An event carries nothing yet (loading), a value, or
// an error. Late listeners get no replay; after close() nothing is delivered. Each listener is
// tied to a context object and is dropped when that object is destroyed.
template <class T>
class Stream {
public:
    struct Event {
        std::optional<T> value;
        std::optional<QString> error;
        bool isLoading() const { return !value && !error; }
    };
    using Listener = std::function<void(const Event&)>;

    Stream() : state_(std::make_shared<State>()) {}
    // A stream destroyed by one of its own listeners delivers nothing more.
    ~Stream() { close(); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void listen(QObject* context, Listener listener) {
        state_->listeners.push_back({QPointer<QObject>(context), std::move(listener)});
    }

    void add(std::optional<T> value) { deliver(Event{std::move(value), std::nullopt}); }
    void addError(QString error) { deliver(Event{std::nullopt, std::move(error)}); }

    void close() {
        state_->closed = true;
        state_->listeners.clear();
    }
    bool isClosed() const { return state_->closed; }

private:
    struct Entry {
        QPointer<QObject> context;
        Listener listener;
    };
    struct State {
        bool closed = false;
        std::vector<Entry> listeners;
    };

    void deliver(const Event& event) {
        // A listener may close the stream or destroy its owner: keep the state alive and walk a
        // copy of the listeners.
        const std::shared_ptr<State> state = state_;
        if (state->closed)
            return;
        std::erase_if(state->listeners, [](const Entry& entry) { return entry.context.isNull(); });
        const std::vector<Entry> listeners = state->listeners;
        for (const Entry& entry : listeners) {
            if (state->closed)
                return;
            if (!entry.context.isNull())
                entry.listener(event);
        }
    }

    std::shared_ptr<State> state_;
};
