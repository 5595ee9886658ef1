#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class FirstPageErrorIndicator;
class QAbstractTableModel;
class QLabel;
class QTableView;

// The results area of the customer and economic-activity searches. It shows one state at a
// time: a spinner while the search runs, the lost-connection text after a failure (a click on
// it searches again), "Sin registros encontrados" for an empty result, or a table of texts
// under a header row. Rows alternate between white and light grey; a cell's text wraps (inside
// a word too when the word alone is wider than the cell) and its row grows until every line
// shows. The rows scroll once they are taller than the area's maximum. A click on a row, or
// Enter on the current one, reports the row's position.
//
// The table is a model and a view over the texts, so a long result list costs no widgets.
class SearchResultsView : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, lostConnection, empty, rows };

    struct Column {
        QString caption;
        // The column's share of the width the fixed columns leave.
        int weight = 1;
        // More than 0: the column is this many pixels wide, whatever the weight.
        int fixedWidth = 0;
    };

    // Height of the spinner and lost-connection states.
    static constexpr int kStateHeight = 200;
    static inline const QString kNoRecordsText = QStringLiteral("Sin registros encontrados");

    // maxRowsHeight: the most the rows take below the header before they scroll.
    SearchResultsView(std::function<void()> retry, int maxRowsHeight, QWidget* parent = nullptr);
    ~SearchResultsView() override;

    void showLoading();
    void showLostConnection();
    // The rows under the columns' header; no rows shows the no-records text instead.
    void showRows(const QList<Column>& columns, const QList<QStringList>& rows);

    // Gives the table the keyboard focus on its first row (arrows move, Enter chooses).
    void focusFirstRow();

    State state() const { return state_; }
    QTableView* table() const { return table_; }
    // What the table shows now: the header captions and the texts of one row.
    QStringList captions() const;
    int rowCount() const;
    QStringList rowTexts(int row) const;

signals:
    void rowChosen(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpTable();
    void showState(State state);
    void fitColumns();
    void fitHeight();

    State state_ = State::loading;
    int maxRowsHeight_;
    QList<Column> columns_;
    QWidget* loading_;
    FirstPageErrorIndicator* lostConnection_;
    QLabel* empty_;
    QTableView* table_;
    QAbstractTableModel* model_ = nullptr;
    bool fitting_ = false;
};
