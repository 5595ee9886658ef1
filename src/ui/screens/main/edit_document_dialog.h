#pragma once

#include "model/document.h"
#include "model/response/edit_document_response.h"
#include "resources/dialog_shell.h"
#include "resources/form.h"
#include "resources/http_client.h"

#include <optional>
#include <qcoro/qcorotask.h>

class DebouncedButton;
class EditDocumentBloc;
class QLabel;
class QPushButton;
class TextArea;
class TextField;

// Amends the plate, kilometres and observations of an issued document. The fields start with
// the document's values; all three are required. A successful amendment closes the dialog with
// the server's reply (an EditDocumentResponse in the QVariant); every other way out yields
// nothing. A refused or failed amendment keeps the dialog open with what was typed; one that got
// no answer is checked against the station's copy of the document before anything is sent
// again.
//
// The amendment is sent once per confirmation: "EDITAR" is debounced, and the dialog's busy
// state is checked before sending, so a double tap or a held Enter sends one request.
class EditDocumentDialog : public DialogShell {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 680;
    static constexpr int kMaxHeight = 650;
    static constexpr int kFieldMaxLength = 150;
    static constexpr int kObservationLines = 4;

    static inline const QString kNoPlateText = QStringLiteral("Por favor ingrese una placa válida");
    static inline const QString kNoKmText = QStringLiteral("Por favor ingrese el kilometraje");
    static inline const QString kNoObservationsText =
        QStringLiteral("Por favor ingrese las observaciones");

    EditDocumentDialog(HttpClient client, Document document, QWidget* parent = nullptr);
    ~EditDocumentDialog() override;

    // Opens the dialog over the parent's window (modal; a tap outside does not close it) and
    // yields the reply of a successful amendment, or nothing.
    static QCoro::Task<std::optional<EditDocumentResponse>>
    openAndAwait(QWidget* parent, HttpClient client, Document document);
    // The reply a closed dialog carries, or nothing.
    static std::optional<EditDocumentResponse> responseOf(const std::optional<QVariant>& result);
    // "Editar documento Nº <number>".
    static QString titleFor(const Document& document);

    const Document& document() const { return document_; }

    // "EDITAR": validates, then sends the amendment.
    QCoro::Task<void> editDocument();

protected:
    void afterFirstLayout() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildFields();
    QWidget* buildButtons();
    void setWorking(bool working);
    // After an amendment that got no answer: reads the document from the station, then closes
    // as amended, or tells that it was not (EDITAR sends again) or that it could not be told
    // (EDITAR checks again).
    QCoro::Task<void> checkEdit();

    EditDocumentBloc* bloc_;
    Document document_;
    Form form_;
    TextField* plateField_ = nullptr;
    TextField* kmField_ = nullptr;
    TextArea* observationsField_ = nullptr;
    QWidget* buttons_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    DebouncedButton* editButton_ = nullptr;
};
