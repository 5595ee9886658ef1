/*
 * Walks the accessibility tree over the AT-SPI bus as a screen reader would, pass after pass,
 * while following the events applications send. A worker object in its own thread makes the
 * blocking D-Bus calls; a timer drives the walk, and signals are handled between its steps. The
 * names it finds gather in the worker and are handed to the reader under a mutex when a pass ends.
 * busAddress() asks the session bus where the accessibility bus is, start() brings the worker up,
 * and stop() ends its thread before the worker is deleted.
 */
#include "atspi_reader.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <optional>

namespace {

// Serves both as the service that takes event registrations and as the owner of the root object
// every pass starts from.
const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kComponent = QStringLiteral("org.a11y.atspi.Component");
const QString kText = QStringLiteral("org.a11y.atspi.Text");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// An application that does not answer within this is taken as busy; the pass goes on.
constexpr int kCallTimeoutMs = 5000;
// Nodes read between two looks at the events that came in meanwhile.
constexpr int kNodesPerStep = 4;
// A tree larger than any screen of the terminal: a pass ends there whatever it has seen.
constexpr int kMaxNodesPerPass = 20000;
constexpr int kStartTimeoutMs = 10000;

// What a screen reader registers for, and the signals of each kind it then follows.
const char* const kObjectEvents[] = {
    "ChildrenChanged",         "StateChanged",  "PropertyChange",
    "ActiveDescendantChanged", "TextChanged",   "TextCaretMoved",
    "VisibleDataChanged",      "BoundsChanged", "SelectionChanged"};
const char* const kWindowEvents[] = {"Activate", "Deactivate", "Create", "Destroy"};
const char* const kFocusEvents[] = {"Focus"};

struct Node {
    QString service;
    QString path;
    // Unique without a separator: a bus name has no slash and an object path starts with one, so
    // ":1.5" and "/a" can only give ":1.5/a".
    QString key() const { return service + path; }
};

// The (so) references of an a(so) argument.
QList<Node> referencesIn(const QVariant& value) {
    QList<Node> nodes;
    if (!value.canConvert<QDBusArgument>())
        return nodes;
    // Must be const: on a non-const QDBusArgument, beginStructure() picks the overload that writes
    // instead of the one that reads.
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::ArrayType)
        return nodes;
    argument.beginArray();
    while (!argument.atEnd()) {
        Node node;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> node.service >> path;
        argument.endStructure();
        node.path = path.path();
        nodes.append(node);
    }
    argument.endArray();
    return nodes;
}

// The one (so) reference of an argument, if it is one.
std::optional<Node> referenceIn(const QVariant& value) {
    if (!value.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::StructureType)
        return std::nullopt;
    Node node;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> node.service >> path;
    argument.endStructure();
    node.path = path.path();
    return node;
}

} // namespace

// Created by start() in the caller's thread, then moved to the reader's thread, where its slots
// and its timer run.
class AtSpiReaderWorker : public QObject {
    Q_OBJECT
public:
    AtSpiReaderWorker(AtSpiReader& reader, QString address)
        : reader_(reader), address_(std::move(address)),
          connectionName_(QStringLiteral("atspi-reader-") + QUuid::createUuid().toString()),
          bus_(connectionName_) {}

    // While the thread runs, the caller touches only these two members, so they are atomic and the
    // rest of the worker needs no lock.
    enum class State { pending, running, failed };
    std::atomic<State> state{State::pending};
    std::atomic<bool> stopping{false};

public slots:
    // Started by a queued call so that the connection and the timer are set up in the worker's
    // thread. Until then bus_ is only an unconnected handle. The state leaves pending on both ways
    // out, which is what start() waits for.
    void begin() {
        bus_ = QDBusConnection::connectToBus(address_, connectionName_);
        if (!bus_.isConnected()) {
            state = State::failed;
            return;
        }
        for (const char* kind : {"object:", "window:", "focus:"})
            registerEvent(QString::fromLatin1(kind));
        connectAll(QStringLiteral("org.a11y.atspi.Event.Object"), kObjectEvents);
        connectAll(QStringLiteral("org.a11y.atspi.Event.Window"), kWindowEvents);
        connectAll(QStringLiteral("org.a11y.atspi.Event.Focus"), kFocusEvents);
        timer_ = new QTimer(this);
        // A zero interval fires each time the event loop comes round, so signals queued during one
        // step get their turn before the next.
        timer_->setInterval(0);
        connect(timer_, &QTimer::timeout, this, [this] { step(); });
        restartPass();
        timer_->start();
        state = State::running;
    }

    // Queued behind begin(), so it also works after a failed connection, when timer_ is still
    // null. Quitting the thread from here lets the event in hand finish first.
    void end() {
        if (timer_)
            timer_->stop();
        QDBusConnection::disconnectFromBus(connectionName_);
        thread()->quit();
    }

    // Follows an event as a screen reader does: what changed, and the child it names.
    void onEvent(const QDBusMessage& message) {
        if (stopping)
            return;
        ++reader_.events_;
        read(Node{message.service(), message.path()}, false);
        const QVariantList arguments = message.arguments();
        // The child reference is the fourth argument and comes wrapped in a variant. Events with
        // fewer arguments, or with something else there, such as a string, lead to no second read.
        if (arguments.size() > 3 && arguments[3].canConvert<QDBusVariant>()) {
            if (const auto child = referenceIn(arguments[3].value<QDBusVariant>().variant()))
                read(*child, false);
        }
    }

private:
    // Tries the three-argument form first and falls back to the event name alone if the registry
    // answers with an error, so either signature is served.
    void registerEvent(const QString& event) {
        const Node registry{kRegistry, QStringLiteral("/org/a11y/atspi/registry")};
        const QDBusMessage reply =
            call(registry, QStringLiteral("org.a11y.atspi.Registry"),
                 QStringLiteral("RegisterEvent"), {event, QStringList(), QString()});
        if (reply.type() == QDBusMessage::ErrorMessage)
            call(registry, QStringLiteral("org.a11y.atspi.Registry"),
                 QStringLiteral("RegisterEvent"), {event});
    }

    template <size_t N>
    void connectAll(const QString& interface, const char* const (&members)[N]) {
        // The empty service and path match every sender and object. A slot taking QDBusMessage
        // gets the signal whatever its argument types are.
        for (const char* member : members)
            bus_.connect(QString(), QString(), interface, QString::fromLatin1(member), this,
                         SLOT(onEvent(QDBusMessage)));
    }

    QDBusMessage call(const Node& node, const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(node.service, node.path, interface, method);
        message.setArguments(arguments);
        // Blocks the worker's thread without running its event loop, so onEvent() cannot break
        // into a read. A timeout comes back as an error message, not as an exception.
        return bus_.call(message, QDBus::Block, kCallTimeoutMs);
    }

    // Get wraps its value in a variant, which is taken off here. A failed call gives an invalid
    // QVariant, which read() sees as an empty name.
    QVariant property(const Node& node, const QString& interface, const QString& name) {
        const QDBusMessage reply =
            call(node, kProperties, QStringLiteral("Get"), {interface, name});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

    QVariant first(const QDBusMessage& reply) {
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                   ? reply.arguments().first()
                   : QVariant();
    }

    // What a screen reader asks about an object it comes across (what it is, what it is
    // called, its state, where it sits, what labels it, what it shows); with `walk`, its
    // children join the pass.
    void read(const Node& node, bool walk) {
        if (node.service.isEmpty() || node.path.isEmpty() ||
            node.path == QStringLiteral("/org/a11y/atspi/null"))
            return;
        // Counts reads made for events as well as those of the walk, unlike passNodes_.
        ++reader_.nodes_;
        const QString name = property(node, kAccessible, QStringLiteral("Name")).toString();
        if (!name.isEmpty())
            names_.insert(name);
        // The replies to these four calls are dropped; only the name, the interfaces and the
        // children are used further on.
        call(node, kAccessible, QStringLiteral("GetRole"));
        call(node, kAccessible, QStringLiteral("GetState"));
        call(node, kAccessible, QStringLiteral("GetIndexInParent"));
        call(node, kAccessible, QStringLiteral("GetRelationSet"));
        const QStringList interfaces =
            first(call(node, kAccessible, QStringLiteral("GetInterfaces"))).toStringList();
        // The argument has to be unsigned, since D-Bus matches calls by exact type.
        if (interfaces.contains(kComponent))
            call(node, kComponent, QStringLiteral("GetExtents"), {QVariant::fromValue(0u)});
        if (interfaces.contains(kText))
            call(node, kText, QStringLiteral("GetText"), {0, -1});
        if (!walk) {
            property(node, kAccessible, QStringLiteral("Parent"));
            return;
        }
        const QList<Node> children =
            referencesIn(first(call(node, kAccessible, QStringLiteral("GetChildren"))));
        for (const Node& child : children) {
            // Marked when queued, not when read, so a node listed by two parents, or a loop in the
            // tree, is walked once per pass.
            if (!seen_.contains(child.key())) {
                seen_.insert(child.key());
                queue_.append(child);
            }
        }
    }

    // Takes nodes from the front while children join at the back, so the walk goes level by level.
    // With five nodes in all, the first step reads four; the second reads one, finds the queue
    // empty and ends the pass.
    void step() {
        for (int i = 0; i < kNodesPerStep && !stopping; ++i) {
            if (queue_.isEmpty() || passNodes_ >= kMaxNodesPerPass) {
                reader_.finishPass(std::move(names_));
                restartPass();
                return;
            }
            ++passNodes_;
            read(queue_.takeFirst(), true);
        }
    }

    // Also brings names_ back to a known empty state after it was moved from. The root is marked
    // as seen so that no child reference can queue it again.
    void restartPass() {
        names_.clear();
        seen_.clear();
        passNodes_ = 0;
        const Node desktop{kRegistry, kRootPath};
        seen_.insert(desktop.key());
        queue_ = {desktop};
    }

    AtSpiReader& reader_;
    QString address_;
    QString connectionName_;
    QDBusConnection bus_;
    QTimer* timer_ = nullptr;
    QList<Node> queue_;
    QSet<QString> seen_;
    QSet<QString> names_;
    int passNodes_ = 0;
};

// Returns an empty string on failure and then writes to error, which must not be null; on success
// error is left alone.
QString AtSpiReader::busAddress(QString* error) {
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected()) {
        *error = QStringLiteral("no session bus");
        return {};
    }
    QDBusMessage question = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    // Asks the launcher that was started, never one the session bus would start itself.
    question.setAutoStartService(false);
    const QDBusMessage reply = session.call(question, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        *error = reply.errorMessage();
        return {};
    }
    return reply.arguments().first().toString();
}

AtSpiReader::AtSpiReader(QString busAddress) : address_(std::move(busAddress)) {
    thread_.setObjectName(QStringLiteral("atspi-reader"));
}

AtSpiReader::~AtSpiReader() {
    stop();
}

bool AtSpiReader::start() {
    if (worker_)
        return true;
    // Has no parent, because an object with one cannot be moved to another thread; stop() deletes
    // it.
    worker_ = new AtSpiReaderWorker(*this, address_);
    worker_->moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(worker_, "begin", Qt::QueuedConnection);
    // The registry may ask this application about itself meanwhile: keep answering.
    (void)QTest::qWaitFor([this] { return worker_->state != AtSpiReaderWorker::State::pending; },
                          kStartTimeoutMs);
    return worker_->state == AtSpiReaderWorker::State::running;
}

void AtSpiReader::stop() {
    if (!worker_)
        return;
    // Set before end() is queued, so a step under way stops after its current node and waiting
    // events return at once.
    worker_->stopping = true;
    QMetaObject::invokeMethod(worker_, "end", Qt::QueuedConnection);
    // A call of the reader's may be waiting for this thread's answer: keep answering until the
    // reader has let go.
    (void)QTest::qWaitFor([this] { return thread_.isFinished(); }, kCallTimeoutMs * 2);
    // The worker may be deleted only once its thread has finished, so this waits without limit if
    // the ten seconds above were not enough.
    thread_.wait();
    delete worker_;
    worker_ = nullptr;
}

QSet<QString> AtSpiReader::lastPassNames() const {
    QMutexLocker lock(&mutex_);
    return lastPassNames_;
}

// Called from the worker's thread. The pass count goes up only after the new names are stored, so
// a caller waiting for the count to rise does not then read the names of an earlier pass.
void AtSpiReader::finishPass(QSet<QString> names) {
    {
        QMutexLocker lock(&mutex_);
        lastPassNames_ = std::move(names);
    }
    ++passes_;
}

#include "atspi_reader.moc"
