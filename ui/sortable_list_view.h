// A report list whose columns have value types and sort on a click of their heading; clicking the
// same heading again reverses the order.
#pragma once

#include "ui/list_compare.h"

#include <QTreeWidget>
#include <array>
#include <span>
#include <type_traits>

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

    // Appends a row with these cells and the record it shows (not owned); returns its position.
    // Rows added after a sort are not placed into the sorted order.
    int appendRow(const QStringList& cells) { return appendRow(cells, QVariant()); }
    template <typename Record>
    int appendRow(const QStringList& cells, Record* record) {
        return appendRow(cells, QVariant::fromValue(record));
    }
    // The record of a row; null when there is no such row or it holds a record of another type.
    template <typename Record>
    Record* record(int row) const {
        return recordData(row).template value<Record*>();
    }
    // Points a row at another record; false when there is no such row.
    template <typename Record>
    bool setRecord(int row, Record* record) {
        return setRecordData(row, QVariant::fromValue(record));
    }
    void deleteRow(int row);
    void deleteAllRows();
    int rowCount() const { return topLevelItemCount(); }
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    // A note shown over a cell instead of its text when the pointer rests on it.
    void setCellToolTip(int row, int column, const QString& text);
    // Widens `column` to show its longest cell whole; never narrows it.
    void widenColumnToContents(int column);
    QString cellToolTip(int row, int column) const;
    // The same with a column named by its list's column enum.
    template <typename Column>
        requires std::is_enum_v<Column>
    QString cellText(int row, Column column) const {
        return cellText(row, static_cast<int>(column));
    }
    template <typename Column>
        requires std::is_enum_v<Column>
    void setCellText(int row, Column column, const QString& text) {
        setCellText(row, static_cast<int>(column), text);
    }
    template <typename Column>
        requires std::is_enum_v<Column>
    void setCellToolTip(int row, Column column, const QString& text) {
        setCellToolTip(row, static_cast<int>(column), text);
    }
    template <typename Column>
        requires std::is_enum_v<Column>
    QString cellToolTip(int row, Column column) const {
        return cellToolTip(row, static_cast<int>(column));
    }
    template <typename Column>
        requires std::is_enum_v<Column>
    void widenColumnToContents(Column column) {
        widenColumnToContents(static_cast<int>(column));
    }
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

    // What the pointer resting at `position` (viewport coordinates) shows: the cell's note, or its
    // whole text when the column is too narrow to show it; empty otherwise.
    QString toolTipAt(const QPoint& position) const;

signals:
    void sorted(int column, bool ascending);

protected:
    // Shows toolTipAt() where the pointer rests.
    bool viewportEvent(QEvent* event) override;

private:
    void headingClicked(int column);
    int appendRow(const QStringList& cells, const QVariant& record);
    QVariant recordData(int row) const;
    bool cellTextIsCut(const QTreeWidgetItem& item, int column, int cellWidth) const;
    bool setRecordData(int row, const QVariant& record);

    std::array<ColumnType, kMaxTypedColumns> types_{};
    QList<Qt::Alignment> alignments_;
    int sortColumn_ = -1;
    bool ascending_ = true;
};

// A list at `place` in `parent` with these columns and this way of selecting rows.
SortableListView* makeSortableList(QWidget* parent, std::span<const ListColumn> columns, const QRect& place,
                                   QAbstractItemView::SelectionMode selection);

} // namespace tovarel
