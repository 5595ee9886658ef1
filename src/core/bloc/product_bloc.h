#pragma once

#include "bloc/base_bloc.h"
#include "model/product.h"
#include "model/request/find_product_request.h"
#include "model/response/login_tag_response.h"
#include "resources/repository.h"
#include "resources/stream.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The shop catalogue search of the billing page: the products found, published on a stream.
class ProductBloc : public BaseBloc {
    Q_OBJECT
public:
    explicit ProductBloc(Repository repository, QObject* parent = nullptr);
    ~ProductBloc() override;

    Stream<QList<Product>>& products() { return products_; }

    // Shows the loading state, then searches the text as typed in the price list and warehouse
    // of the attendant login. A success publishes its products (an empty list when the reply
    // carries none: "Sin productos encontrados"), another status an error with the empty text, a
    // failed call (or a login whose price list or warehouse is not an integer) the failure, so
    // the tab always ends loading with something it can show and retry. Nothing is published
    // once the stream is closed, nor by a search a later one has superseded.
    QCoro::Task<void> fetchProducts(QString value);
    void dispose();

    // The search body for the login: its first station's price list and its sale point's
    // warehouse (0 for one the login lacks); nothing when either is present but not an
    // integer. The stored ids are filled by the call.
    static std::optional<FindProductRequest> requestFor(QString value,
                                                        const LoginTagResponse& login);

private:
    Repository repository_;
    Stream<QList<Product>> products_;
    // Counts the searches started; an answer is published only by the latest.
    quint64 searches_ = 0;
};
