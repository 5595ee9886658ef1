#pragma once

#include "model/document.h"
#include "model/work.h"
#include "resources/http_client.h"
#include "resources/theme.h"
#include "screens/main/documents_paging.h"
#include "screens/main/page_callbacks.h"

#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class DocumentsBloc;
class DocumentsTableModel;
class FirstPageErrorIndicator;
class NewPageErrorIndicator;
class NoItemsFoundIndicator;
class QModelIndex;
class QPushButton;
class QTableView;
class SearchTextField;

// The documents of the attendant's working day, page by page (20 a page, the next page asked
// for as the attendant scrolls near the end), a search over the station's documents, the
// reprint of a document and the amendment of its plate, kilometres and observations.
//
// The list is a model/view table, so hundreds of documents cost no widget per row; the edit and
// print buttons of a row are drawn by its delegate. An amendment changes only the loaded copy of
// the document; nothing is asked of the server again.
//
// One flow at a time: while the edit dialog is open or a reprint runs, further taps on a row's
// buttons are ignored, so a double tap cannot send a second request.
class DocumentsPage : public QWidget {
    Q_OBJECT
public:
    // The next page is asked for once the last rows come this close to the view's end.
    static constexpr int kPrefetchRows = 3;

    // `working` is the working day whose documents are listed; without one (or without its
    // id) the list is empty until the attendant searches.
    DocumentsPage(HttpClient client, std::optional<Work> working, PageCallbacks callbacks,
                  int searchDebounceMs = Theme::searchDebounceMs, QWidget* parent = nullptr);
    ~DocumentsPage() override;

    QString searchText() const { return search_; }
    QString workingDayId() const { return workingDayId_; }
    const DocumentsPaging& paging() const { return paging_; }
    bool isBusy() const { return busy_; }
    QTableView* table() const { return table_; }

    // A row's print button: the server prints the document again.
    QCoro::Task<void> printDocument(Document document);
    // A row's edit button: the amendment dialog; a success updates the row.
    QCoro::Task<void> editDocument(Document document);
    // "REGRESAR": back to the pump monitor.
    void goBack();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildListPart();
    QWidget* buildFooter();
    QWidget* buildBottomRow();
    void setUpTable();
    void setUpHeaderRow();
    void placeColumns();
    void updateVisibility();
    void onSearch(const QString& text);
    void retry();
    // Asks for the page due when the list needs it: the first page once the list shows, a
    // later one when the end of the rows is near.
    void loadWhenNeeded();
    bool isNearEnd() const;
    QCoro::Task<void> fetchPage(DocumentsPaging::Request request);
    void showPaging();
    void onCellActivated(const QModelIndex& index);

    HttpClient client_; // for the edit dialog's own chain
    PageCallbacks callbacks_;
    DocumentsBloc* bloc_;
    QString workingDayId_;
    DocumentsPaging paging_;
    QString search_;
    bool busy_ = false;

    SearchTextField* searchField_ = nullptr;
    QWidget* listPart_ = nullptr;
    QWidget* loading_ = nullptr;
    FirstPageErrorIndicator* firstPageError_ = nullptr;
    NoItemsFoundIndicator* empty_ = nullptr;
    QTableView* table_ = nullptr;
    DocumentsTableModel* model_ = nullptr;
    QWidget* footer_ = nullptr;
    QWidget* nextPageLoading_ = nullptr;
    NewPageErrorIndicator* newPageError_ = nullptr;
    QWidget* bottomRow_ = nullptr;
    QPushButton* backButton_ = nullptr;
};
