#include "screens/main/edit_document_dialog.h"

#include "bloc/edit_document_bloc.h"
#include "model/request/edit_document_request.h"
#include "resources/api_provider.h"
#include "resources/custom_widgets.h"
#include "resources/debounced_button.h"
#include "resources/dialog_inset_defeat.h"
#include "resources/repository.h"
#include "resources/text_area.h"
#include "resources/text_field.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "resources/uncertain_notice.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kSpacing = 20;
constexpr int kFieldSpacing = 16;
constexpr int kButtonSpacing = 16;

constexpr int kLabelSpacing = 6;
constexpr int kLabelFontSize = 15;

TextField* makeField(QWidget* parent, const QString& message, const QString& text,
                     const QString& name) {
    TextFieldOptions options;
    options.message = message;
    options.text = text;
    options.maxLength = EditDocumentDialog::kFieldMaxLength;
    TextField* field = CustomWidgets::getTextField(parent, options);
    field->setObjectName(name);
    return field;
}

// The caption over its field, named after it for screen readers. The captions stay in sight
// whatever the fields hold.
QWidget* labelled(const QString& caption, TextField* field) {
    // Made without a parent; it ends up owned by the widget whose layout takes it in.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kLabelSpacing);
    QLabel* label =
        CustomWidgets::getText(box, caption, kLabelFontSize, QFont::DemiBold, Theme::greyDark);
    // Built from the field's own object name, so the field has to be named before it gets here:
    // plateField gives plateFieldLabel.
    label->setObjectName(field->objectName() + QStringLiteral("Label"));
    label->setBuddy(field->editor());
    field->editor()->setAccessibleName(caption);
    layout->addWidget(label);
    layout->addWidget(field);
    return box;
}

} // namespace

EditDocumentDialog::EditDocumentDialog(HttpClient client, Document document, QWidget* parent)
    : DialogShell(parent),
      bloc_(new EditDocumentBloc(Repository(ApiProvider(std::move(client))), this)),
      document_(std::move(document)) {
    setObjectName(QStringLiteral("editDocumentDialog"));
    // Reads the member, not the parameter, which was moved from in the initialiser list.
    setAccessibleName(titleFor(document_));
    card()->setMaximumSize(kMaxWidth, kMaxHeight);
    card()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* layout = new QVBoxLayout(card());
    const int padding = Theme::dialogCardPadding;
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(kSpacing);
    QLabel* title = CustomWidgets::getText(card(), titleFor(document_), Theme::alertTitleFontSize,
                                           QFont::DemiBold, Theme::text);
    title->setObjectName(QStringLiteral("editDocumentTitle"));
    title->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(buildFields(), 1);
    layout->addWidget(buildButtons());
}

EditDocumentDialog::~EditDocumentDialog() = default;

QCoro::Task<std::optional<EditDocumentResponse>>
EditDocumentDialog::openAndAwait(QWidget* parent, HttpClient client, Document document) {
    DialogShell* dialog = showDialogWithInsets(
        parent, false, new EditDocumentDialog(std::move(client), std::move(document)));
    co_return responseOf(co_await DialogShell::awaitResult(dialog));
}

std::optional<EditDocumentResponse>
EditDocumentDialog::responseOf(const std::optional<QVariant>& result) {
    // Two cases give nothing: no result at all, and a result of another type, which value() would
    // otherwise turn into a default-built response.
    if (!result || !result->canConvert<EditDocumentResponse>())
        return std::nullopt;
    return result->value<EditDocumentResponse>();
}

QString EditDocumentDialog::titleFor(const Document& document) {
    return QStringLiteral("Editar documento Nº ") + document.cdTransaction.value_or(QString());
}

QWidget* EditDocumentDialog::buildFields() {
    auto* fields = new QWidget;
    fields->setObjectName(QStringLiteral("editDocumentFields"));
    auto* layout = new QVBoxLayout(fields);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kFieldSpacing);

    plateField_ = makeField(fields, kNoPlateText, document_.plate.value_or(QString()),
                            QStringLiteral("plateField"));
    kmField_ =
        makeField(fields, kNoKmText, document_.km.value_or(QString()), QStringLiteral("kmField"));
    observationsField_ = CustomWidgets::getTextArea(fields, kObservationLines, kNoObservationsText);
    observationsField_->setObjectName(QStringLiteral("observationsField"));
    observationsField_->setText(document_.observations.value_or(QString()));
    plateField_->setNextFocus(kmField_->editor());
    kmField_->setNextFocus(observationsField_->editor());

    auto* pair = new QHBoxLayout;
    pair->setSpacing(kFieldSpacing);
    // Level at the top: a message under one field takes room below it and moves neither.
    pair->addWidget(labelled(QStringLiteral("PLACA"), plateField_), 1, Qt::AlignTop);
    pair->addWidget(labelled(QStringLiteral("KMS"), kmField_), 1, Qt::AlignTop);
    layout->addLayout(pair);
    layout->addWidget(labelled(QStringLiteral("OBSERVACIONES"), observationsField_));
    layout->addStretch(1);
    form_ = Form(plateField_, kmField_, observationsField_);
    return fields;
}

QWidget* EditDocumentDialog::buildButtons() {
    buttons_ = new QWidget;
    buttons_->setObjectName(QStringLiteral("editDocumentButtons"));
    auto* layout = new QHBoxLayout(buttons_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kButtonSpacing);
    cancelButton_ = CustomWidgets::getBorderButton(buttons_, QStringLiteral("CANCELAR"),
                                                   QSize(0, Theme::confirmPictureHeight),
                                                   [this] { dismiss(); });
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    editButton_ = CustomWidgets::getConfirmButton(buttons_, QStringLiteral("EDITAR"),
                                                  [this] { editDocument(); });
    editButton_->setObjectName(QStringLiteral("editButton"));
    layout->addWidget(cancelButton_);
    layout->addWidget(editButton_);
    return buttons_;
}

void EditDocumentDialog::afterFirstLayout() {
    DialogShell::afterFirstLayout();
    // The first layout may come when the dialog is already closed or at work; the focus is then
    // left where it is.
    if (!isBusy() && !hasClosed())
        plateField_->editor()->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<void> EditDocumentDialog::editDocument() {
    // Checked before anything is sent: one confirmation, one request.
    if (isBusy() || hasClosed())
        co_return;
    if (bloc_->isCheckPending()) {
        // The last amendment may have been made: nothing is sent before that is known.
        co_await checkEdit();
        co_return;
    }
    // The dialog takes the focus, so no field is left half-edited while validating.
    setFocus(Qt::OtherFocusReason);
    if (!form_.validate())
        co_return;
    EditDocumentRequest body = EditDocumentRequest::fromForm(plateField_->text(), kmField_->text(),
                                                             observationsField_->text());
    setWorking(true);
    const QPointer<EditDocumentDialog> self(this);
    const CallResult<EditDocumentResponse> reply =
        co_await bloc_->edit(document_.idTransaction.value_or(QString()), std::move(body),
                             document_.cdTransaction.value_or(QString()));
    if (!self || hasClosed())
        co_return;
    setWorking(false);
    if (reply.isUncertain()) {
        co_await checkEdit();
        co_return;
    }
    const std::optional<BaseResponse> envelope =
        reply ? std::optional<BaseResponse>(reply->base) : std::nullopt;
    if (showFailureToast(this, envelope))
        co_return;
    finishWith(QVariant::fromValue(*reply));
}

QCoro::Task<void> EditDocumentDialog::checkEdit() {
    const UncertainNotice notice(QStringLiteral("El cambio del documento"),
                                 QStringLiteral("quedó guardado"), QStringLiteral("EDITAR"));
    notice.showChecking(this);
    setWorking(true);
    const QPointer<EditDocumentDialog> self(this);
    const EditDocumentBloc::EditCheck check = co_await bloc_->checkEdit(notice.doneText());
    if (!self || hasClosed())
        co_return;
    setWorking(false);
    if (check.outcome == CheckOutcome::done && check.reply) {
        // As a successful amendment: the documents page shows the message and the new values.
        finishWith(QVariant::fromValue(*check.reply));
        co_return;
    }
    notice.showOutcome(this, check.outcome);
}

void EditDocumentDialog::setWorking(bool working) {
    if (working) {
        buttons_->hide();
        showBusy();
        return;
    }
    buttons_->show();
    hideBusy();
}

void EditDocumentDialog::keyPressEvent(QKeyEvent* event) {
    // Enter presses the focused "CANCELAR", as Space does ("EDITAR" takes it itself); a held key
    // repeats by itself and only its first press counts. While busy the shell swallows every key.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !isBusy() && cancelButton_->hasFocus()) {
        event->accept();
        // A repeat is accepted without a click, so holding Enter neither cancels twice nor reaches
        // the shell's own handling.
        if (!event->isAutoRepeat())
            cancelButton_->click();
        return;
    }
    DialogShell::keyPressEvent(event);
}
