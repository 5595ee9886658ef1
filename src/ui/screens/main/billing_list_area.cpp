/*
 * Stacks four widgets in one column and shows at most one of them, according to the state. The
 * constructor builds the spinner, error and empty views, adopts the caller's content widget, and
 * ends in setState(), which is the single place where visibility changes. The caller moves the
 * area from state to state; the error view only receives the retry callback.
 */
#include "screens/main/billing_list_area.h"

#include "resources/custom_widgets.h"
#include "resources/first_page_error_indicator.h"
#include "resources/spinner.h"
#include "resources/theme.h"

#include <QLabel>
#include <QVBoxLayout>

BillingListArea::BillingListArea(QWidget* content, const QString& emptyText,
                                 std::function<void()> retry, const QString& name, QWidget* parent)
    : QWidget(parent), content_(content) {
    setObjectName(name + QStringLiteral("Area"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    loading_ = new QWidget(this);
    loading_->setObjectName(name + QStringLiteral("Loading"));
    loading_->setFixedHeight(kAreaHeight);
    auto* loadingLayout = new QVBoxLayout(loading_);
    auto* spinner = new Spinner(loading_);
    spinner->setObjectName(name + QStringLiteral("Spinner"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    layout->addWidget(loading_);

    lostConnection_ = new FirstPageErrorIndicator(std::move(retry), this);
    lostConnection_->setObjectName(name + QStringLiteral("LostConnection"));
    lostConnection_->setFixedHeight(kAreaHeight);
    layout->addWidget(lostConnection_);

    empty_ = CustomWidgets::getText(this, emptyText, Theme::listIndicatorFontSize, QFont::Normal,
                                    Theme::greyDark);
    empty_->setObjectName(name + QStringLiteral("Empty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setFixedHeight(kAreaHeight);
    layout->addWidget(empty_);

    // Reparenting hands ownership of the caller's widget to this area. It gets no fixed height, so
    // the list sizes itself.
    content_->setParent(this);
    layout->addWidget(content_);
    // Has to come last, since setState() touches all four children.
    setState(State::nothing);
}

// State::nothing matches none of the comparisons below, so all four children are hidden and the
// area shrinks to zero height.
void BillingListArea::setState(State state) {
    state_ = state;
    // Hidden states take no room: only the one shown sizes the area.
    loading_->setVisible(state == State::loading);
    lostConnection_->setVisible(state == State::lostConnection);
    empty_->setVisible(state == State::empty);
    content_->setVisible(state == State::content);
}
