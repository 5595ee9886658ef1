/*
 * Checks how Stream delivers events to its listeners, and how publishList and replyOrNothing turn
 * a coroutine's outcome into events or an optional. The stream tests that check content render
 * each event as text through describe, collect the texts in order and compare the whole list, so a
 * surplus or missing event fails just as a wrong one does. Small coroutines supply fixed replies
 * or throw, which keeps the tests off the network.
 */
#include "await_task.h"
#include "model/response/base_response.h"
#include "resources/list_publisher.h"
#include "resources/one_shot.h"
#include "resources/stream.h"

#include <QtTest>
#include <stdexcept>

namespace {

using Events = QList<QString>;

QString describe(const Stream<QList<int>>::Event& event) {
    // The error is tested first, so it wins over any value. An empty list gives "list:", which
    // stays distinct from "loading", the text for no value at all.
    if (event.error)
        return QStringLiteral("error:") + *event.error;
    if (!event.value)
        return QStringLiteral("loading");
    QStringList items;
    for (int item : *event.value)
        items << QString::number(item);
    return QStringLiteral("list:") + items.join(',');
}

struct NumbersResponse {
    BaseResponse base;
    std::optional<QList<int>> numbers;
};

// Parameters are taken by value so that the coroutine frame owns them, even if the task runs after
// the caller's temporaries are gone.
QCoro::Task<NumbersResponse> replyWith(QString status, std::optional<QList<int>> numbers) {
    co_return NumbersResponse{BaseResponse{status, {}, {}, {}}, numbers};
}

QCoro::Task<NumbersResponse> failingCall() {
    throw std::runtime_error("connection refused");
    // Never reached, but co_return makes this function a coroutine. Without it the exception would
    // escape at the call itself instead of travelling through the task.
    co_return NumbersResponse{};
}

QCoro::Task<int> answer(bool fail) {
    if (fail)
        throw std::runtime_error("boom");
    co_return 42;
}

} // namespace

class BlocConventionsTest : public QObject {
    Q_OBJECT

private slots:
    void streamDoesNotReplayAndStopsWhenClosed() {
        Stream<QList<int>> stream;
        // Added before anyone listens, so 1 must not show up in the expected events.
        stream.add(QList<int>{1});
        QObject context;
        Events seen;
        stream.listen(&context, [&](const auto& event) { seen << describe(event); });
        stream.add(std::nullopt);
        stream.add(QList<int>{2, 3});
        stream.addError(QStringLiteral("x"));
        stream.close();
        stream.add(QList<int>{4});
        QCOMPARE(seen, (Events{"loading", "list:2,3", "error:x"}));
        QVERIFY(stream.isClosed());
    }

    void listenerGoesAwayWithItsContext() {
        Stream<QList<int>> stream;
        Events seen;
        auto context = std::make_unique<QObject>();
        stream.listen(context.get(), [&](const auto& event) { seen << describe(event); });
        context.reset();
        stream.add(QList<int>{1});
        QVERIFY(seen.isEmpty());
    }

    void listenerMayCloseTheStreamWhileBeingServed() {
        auto stream = std::make_unique<Stream<QList<int>>>();
        QObject context;
        int calls = 0;
        stream->listen(&context, [&](const auto&) {
            ++calls;
            // Destroys the stream while its add() is still on the stack. The second listener must
            // then be skipped, leaving calls at 1.
            stream.reset();
        });
        stream->listen(&context, [&](const auto&) { ++calls; });
        stream->add(QList<int>{1});
        QCOMPARE(calls, 1);
    }

    void listCallsPublishByConvention_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("hasList");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("expected");
        QTest::newRow("success") << "SUCCESS" << true << false << "list:7,8";
        // A successful reply without a list must publish an empty list, not "loading".
        QTest::newRow("success without list") << "SUCCESS" << false << false << "list:";
        // The list is present here but must be ignored. The error text is empty, as are the
        // reply's other base fields.
        QTest::newRow("other status") << "ERROR" << true << false << "error:";
        QTest::newRow("failed call") << "" << false << true << "error:connection refused";
    }
    void listCallsPublishByConvention() {
        QFETCH(QString, status);
        QFETCH(bool, hasList);
        QFETCH(bool, fails);
        QFETCH(QString, expected);
        QObject owner;
        Stream<QList<int>> stream;
        Events seen;
        stream.listen(&owner, [&](const auto& event) { seen << describe(event); });
        auto call =
            fails ? failingCall()
                  : replyWith(status, hasList ? std::optional(QList<int>{7, 8}) : std::nullopt);
        awaitTask(publishList<int>(&owner, &stream, std::move(call),
                                   [](const NumbersResponse& r) { return r.numbers; }));
        // Expecting exactly one event also proves that publishList adds no loading event of its
        // own.
        QCOMPARE(seen, (Events{expected}));
    }

    void oneShotYieldsReplyOrNothing() {
        QCOMPARE(QCoro::waitFor(replyOrNothing(answer(false))), std::optional<int>(42));
        QCOMPARE(QCoro::waitFor(replyOrNothing(answer(true))), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(BlocConventionsTest)
#include "bloc_conventions_test.moc"
