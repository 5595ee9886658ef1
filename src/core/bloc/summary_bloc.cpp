/*
 * Keeps the billing lines in current_ and publishes the whole list, not a difference, after each
 * addList and each successful removal. SaleLines builds the lines and SaleAmounts prices them, so
 * this code only holds the list and passes it on.
 */
#include "bloc/summary_bloc.h"

#include "bloc/sale_amounts.h"
#include "bloc/sale_lines.h"

SummaryBloc::SummaryBloc(QObject* parent) : BaseBloc(parent) {}

SummaryBloc::~SummaryBloc() {
    dispose();
}

QStringList SummaryBloc::addList(const QList<Transaction>& transactions,
                                 const QList<Product>& cart) {
    QStringList problems;
    // An entry gives either a line or the reason it has none, and the order of the input is kept
    // in both lists: 3 entries with 1 refused add 2 lines and return 1 text.
    const auto keep = [this, &problems](const SaleLines::Built& built) {
        if (built.line)
            current_.append(*built.line);
        else
            problems.append(built.problem);
    };
    current_.reserve(current_.size() + transactions.size() + cart.size());
    for (const Transaction& transaction : transactions)
        keep(SaleLines::fromTransaction(transaction));
    for (const Product& product : cart)
        keep(SaleLines::fromCartProduct(product));
    // One event for the whole batch, sent even when no entry became a line.
    publish();
    return problems;
}

std::optional<OrderItem> SummaryBloc::removeItem(qsizetype index) {
    if (index < 0 || index >= current_.size())
        return std::nullopt;
    // The lines behind the removed one move down by one, so indexes taken earlier no longer fit.
    const OrderItem removed = current_.takeAt(index);
    publish();
    return removed;
}

std::optional<QString> SummaryBloc::getAmount(const OrderItem& line, const Company& company) {
    return SaleAmounts::lineAmountText(line, company);
}

std::optional<QString> SummaryBloc::getTotalAmount() const {
    const std::optional<Company> company = getCompany();
    if (!company)
        return std::nullopt;
    return SaleAmounts::totalText(current_, *company);
}

void SummaryBloc::dispose() {
    items_.close();
}

void SummaryBloc::publish() {
    // After dispose() the list in current_ can still change; only the publishing stops.
    if (!items_.isClosed())
        items_.add(current_);
}
