/*
 * Runs a catalogue search and reports it on one stream: a loading event first, then a list or an
 * error. The price list and warehouse are taken from the login held by LocalManager when the
 * search starts, and the repository is called only if both can be used. Overlapping searches share
 * a counter, which a resumed search compares with its own number before it touches the stream.
 */
#include "bloc/product_bloc.h"

#include "resources/id_text.h"
#include "resources/local_manager.h"

#include <QDebug>
#include <QPointer>
#include <exception>

namespace {

// A missing warehouse gives 0 and lets the search go on, while one that is present but not an
// integer, such as "A1", gives nothing and makes requestFor() refuse.
std::optional<qint64> warehouseOf(const LoginTagResponse& login) {
    if (!login.salePoint || !login.salePoint->idWareHouse)
        return 0;
    return IdText::toInteger(login.salePoint->idWareHouse->trimmed());
}

} // namespace

ProductBloc::ProductBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

ProductBloc::~ProductBloc() {
    dispose();
}

std::optional<FindProductRequest> ProductBloc::requestFor(QString value,
                                                          const LoginTagResponse& login) {
    const std::optional<qint64> priceList = login.priceListId();
    const std::optional<qint64> warehouse = warehouseOf(login);
    if (!priceList || !warehouse)
        return std::nullopt;
    FindProductRequest request;
    request.value = std::move(value);
    request.idPriceList = *priceList;
    request.idWareHouse = *warehouse;
    return request;
}

QCoro::Task<void> ProductBloc::fetchProducts(QString value) {
    const QPointer<ProductBloc> self(this);
    // If a second search starts while the first waits, the first holds 1 and finds searches_ at 2,
    // so its late answer is dropped.
    const quint64 search = ++searches_;
    const auto superseded = [&self, search] {
        // The pointer is tested first because the bloc may have been destroyed during the await,
        // and the other two tests read its members.
        return !self || self->searches_ != search || self->products_.isClosed();
    };
    if (!products_.isClosed())
        products_.add(std::nullopt);
    const std::optional<FindProductRequest> request =
        requestFor(std::move(value), LocalManager::instance().loginTagResponse);
    if (!request) {
        if (!products_.isClosed())
            products_.addError(
                QStringLiteral("the attendant login's price list or warehouse is not an integer"));
        co_return;
    }
    try {
        const ProductsResponse reply = co_await repository_.doFindProductApiCall(*request);
        if (superseded())
            co_return;
        if (!reply.base.isSuccess()) {
            products_.addError(QString());
            co_return;
        }
        products_.add(reply.products.value_or(QList<Product>{}));
    } catch (const std::exception& error) {
        if (superseded())
            co_return;
        qWarning().noquote() << "Product search failed:" << error.what();
        products_.addError(QString::fromUtf8(error.what()));
    }
}

void ProductBloc::dispose() {
    products_.close();
}
