// A report list whose columns have value types and sort on a click of their heading; clicking the
// same heading again reverses the order.
#pragma once

#include "ui/list_compare.h"

#include <QTreeWidget>
#include <array>
#include <span>

namespace tovarel {

// A column as a list is made with it.
struct ListColumn {
    const char* heading;
    int width; // pixels
    Qt::Alignment alignment = Qt::AlignLeft;
    ColumnType type = ColumnType::Text;
};

class SortableListView : public QTreeWidget {
    Q_OBJECT

public:
    explicit SortableListView(QWidget* parent = nullptr);

    // Sets up the columns: headings, widths, alignments and value types.
    void setColumns(std::span<const ListColumn> columns);
    // Columns from 100 on are ignored and keep sorting as text.
    void setColumnType(int column, ColumnType type);
    ColumnType columnType(int column) const;
    // The alignment of a column's heading and of its cells in rows added afterwards.
    void setColumnAlignment(int column, Qt::Alignment alignment);

    // Inserts a row with the first cell's text and the caller's object (not owned); returns its
    // position. Rows added after a sort are not placed into the sorted order.
    int insertRow(int position, const QString& firstText, void* rowObject = nullptr);
    int appendRow(const QStringList& cells, void* rowObject = nullptr);
    void* rowData(int row) const;
    bool setRowData(int row, void* rowObject);
    void deleteRow(int row);
    void deleteAllRows();
    int rowCount() const { return topLevelItemCount(); }
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    int selectedRow() const;      // -1 when none
    QList<int> selectedRows() const; // in row order
    bool isRowSelected(int row) const;
    void selectRow(int row);
    // Exchanges two rows' cells, row data, selection and focus; the rows themselves stay in place.
    void swapRows(int a, int b);

    // Sorts by a column's type and direction, then announces it with `sorted`.
    void sortRows(int column, bool ascending);
    int sortColumn() const { return sortColumn_; }
    bool sortAscending() const { return ascending_; }
    // Rewrites column 0 as the row positions 1, 2, ... from row `from` down.
    void renumber(int from = 0);

signals:
    void sorted(int column, bool ascending);

private:
    void headingClicked(int column);

    std::array<ColumnType, kMaxTypedColumns> types_{};
    QList<Qt::Alignment> alignments_;
    int sortColumn_ = -1;
    bool ascending_ = true;
};

// A list at `place` in `parent` with these columns and this way of selecting rows.
SortableListView* makeSortableList(QWidget* parent, std::span<const ListColumn> columns, const QRect& place,
                                   QAbstractItemView::SelectionMode selection);

} // namespace tovarel
