#pragma once

#include "model/credit_line.h"
#include "resources/dialog_shell.h"
#include "resources/form.h"
#include "resources/http_client.h"
#include "resources/stream.h"
#include "resources/theme.h"

#include <QList>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class CreditLineBloc;
class DebouncedButton;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class SearchIconTextField;
class SlideSwitch;
class TextArea;
class TextField;

// Finds a client's credit line ("CC") or prepaid line ("PP") by the vehicle's plate and has the
// attendant confirm it: the search page lists the lines of the plate, a tap on one slides to the
// confirmation page with the line's data and the plate, kilometres and remarks to send along.
// "AGREGAR" closes the dialog with the chosen line, its entries attached as extras; every other
// way out yields nothing.
//
// The plate is searched one second after the last keystroke, and only when it changed; a plate
// that starts with "0" is refused before anything is sent.
class CreditLineDialog : public DialogShell {
    Q_OBJECT
public:
    enum class Page { search = 0, confirmation = 1 };

    static constexpr int kMaxWidth = 680;
    static constexpr int kMaxHeight = 650;
    static constexpr int kResultHeight = 200;
    static constexpr int kTableHeaderHeight = 56; // two lines of caption
    static constexpr int kKilometresMaxLength = 150;
    static constexpr int kRemarksLines = 2;

    static inline const QString kNoLinesText = QStringLiteral("Sin registros encontrados");
    static inline const QString kConfirmText =
        QStringLiteral("Por favor confirme los datos del cliente");

    // kind: "CC" for a credit line, anything else for a prepaid line. searchDebounceMs: how long
    // the plate waits after the last keystroke (tests shorten it).
    explicit CreditLineDialog(HttpClient client, QString kind, QWidget* parent = nullptr,
                              int searchDebounceMs = Theme::searchDebounceMs);
    ~CreditLineDialog() override;

    // Opens the dialog over the parent's window (modal; a tap outside does not close it) and
    // yields the confirmed line with its extras, or nothing.
    static QCoro::Task<std::optional<CreditLine>> openAndAwait(QWidget* parent, HttpClient client,
                                                               QString kind);
    // The line a closed dialog carries, or nothing.
    static std::optional<CreditLine> lineOf(const std::optional<QVariant>& result);

    // "Búsqueda Línea de Crédito" / "Búsqueda Línea de Prepago".
    static QString searchTitle(const QString& kind);
    // "CRÉDITO" / "PREPAGO".
    static QString confirmationTitle(const QString& kind);
    // The confirmation page's rows: upper-case label and value, in the order shown.
    static QList<QPair<QString, QString>> infoRows(const CreditLine& line, const QString& kind);

    QString kind() const { return kind_; }
    Page page() const { return page_; }
    QString searchText() const { return searchText_; }
    const std::optional<CreditLine>& chosenLine() const { return chosenLine_; }
    // The lines listed now (empty until a list arrived).
    const QList<CreditLine>& lines() const { return lines_; }
    SearchIconTextField* searchField() const { return searchField_; }
    TextField* plateField() const { return plateField_; }
    TextField* kilometresField() const { return kilometresField_; }
    TextArea* remarksField() const { return remarksField_; }
    // The result area shows a state (spinner, lines, none, lost connection): only after a
    // plate was searched.
    bool isResultAreaShown() const;

    // The field reported a text (also the search icon, with the kept text).
    void onSearchText(const QString& text);
    // A row of the table was tapped.
    void chooseLine(qsizetype index);
    // "REGRESAR" on the confirmation page.
    void goBack();
    // "AGREGAR": closes with the line and its extras.
    void addLine();

private:
    QWidget* buildSearchPage();
    QWidget* buildResultArea(QWidget* parent);
    QWidget* buildConfirmationPage();
    QWidget* buildButtons();
    void search();
    void onLines(const Stream<QList<CreditLine>>::Event& event);
    void showTable();
    QWidget* buildRow(qsizetype index, const CreditLine& line);
    void fillConfirmation();
    void goToPage(Page page);
    void refreshResultArea();
    void fitSlide();

    CreditLineBloc* bloc_;
    QString kind_;
    int searchDebounceMs_;
    Page page_ = Page::search;
    QString searchText_;
    std::optional<CreditLine> chosenLine_;
    QList<CreditLine> lines_;
    Form searchForm_;

    SlideSwitch* slide_ = nullptr;
    QPointer<QWidget> searchPage_;
    QPointer<QWidget> confirmationPage_;
    SearchIconTextField* searchField_ = nullptr;
    QStackedWidget* results_ = nullptr;
    QWidget* noSearch_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* lostConnection_ = nullptr;
    QLabel* noLines_ = nullptr;
    QWidget* table_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QWidget* info_ = nullptr;
    TextField* plateField_ = nullptr;
    TextField* kilometresField_ = nullptr;
    TextArea* remarksField_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* backButton_ = nullptr;
    DebouncedButton* addButton_ = nullptr;
};
