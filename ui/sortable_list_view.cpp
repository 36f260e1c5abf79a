// A report list whose columns have value types and sort on a click of their heading.
#include "ui/sortable_list_view.h"

#include <QHeaderView>
#include <algorithm>

namespace tovarel {
namespace {

constexpr int kDataRole = Qt::UserRole + 1;

// A row that sorts by its list's column types.
class TypedRow final : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem& other) const override {
        const auto* list = static_cast<const SortableListView*>(treeWidget());
        const int column = list ? list->sortColumn() : 0;
        const ColumnType type = list ? list->columnType(column) : ColumnType::Text;
        return compareCells(type, text(column).toStdString(), other.text(column).toStdString(), true) < 0;
    }
};

} // namespace

SortableListView::SortableListView(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false); // rows appended later stay where they are put
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(true);
    connect(header(), &QHeaderView::sectionClicked, this, &SortableListView::headingClicked);
}

void SortableListView::setColumns(std::span<const ListColumn> columns) {
    setColumnCount(static_cast<int>(columns.size()));
    QStringList headings;
    for (const ListColumn& column : columns)
        headings << column.heading;
    setHeaderLabels(headings);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        const ListColumn& column = columns[static_cast<std::size_t>(i)];
        setColumnWidth(i, column.width);
        setColumnType(i, column.type);
        setColumnAlignment(i, column.alignment);
    }
}

void SortableListView::setColumnType(int column, ColumnType type) {
    if (column >= 0 && column < kMaxTypedColumns)
        types_[static_cast<std::size_t>(column)] = type;
}

ColumnType SortableListView::columnType(int column) const {
    return column >= 0 && column < kMaxTypedColumns ? types_[static_cast<std::size_t>(column)] : ColumnType::Text;
}

void SortableListView::setColumnAlignment(int column, Qt::Alignment alignment) {
    if (column < 0)
        return;
    if (alignments_.size() <= column)
        alignments_.resize(column + 1, Qt::AlignLeft);
    alignments_[column] = alignment;
    headerItem()->setTextAlignment(column, alignment | Qt::AlignVCenter);
}

int SortableListView::insertRow(int position, const QString& firstText, void* rowObject) {
    position = std::clamp(position, 0, rowCount());
    auto* row = new TypedRow();
    for (int column = 0; column < alignments_.size(); ++column)
        row->setTextAlignment(column, alignments_[column] | Qt::AlignVCenter);
    row->setText(0, firstText);
    row->setData(0, kDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(rowObject)));
    insertTopLevelItem(position, row);
    return position;
}

int SortableListView::appendRow(const QStringList& cells, void* rowObject) {
    const int row = insertRow(rowCount(), cells.value(0), rowObject);
    for (int column = 1; column < cells.size(); ++column)
        topLevelItem(row)->setText(column, cells[column]);
    return row;
}

void* SortableListView::rowData(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? reinterpret_cast<void*>(item->data(0, kDataRole).value<quintptr>()) : nullptr;
}

bool SortableListView::setRowData(int row, void* rowObject) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return false;
    item->setData(0, kDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(rowObject)));
    return true;
}

void SortableListView::deleteRow(int row) { delete takeTopLevelItem(row); }

void SortableListView::deleteAllRows() { clear(); }

QString SortableListView::cellText(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

void SortableListView::setCellText(int row, int column, const QString& text) {
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setText(column, text);
}

int SortableListView::selectedRow() const {
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.front();
}

QList<int> SortableListView::selectedRows() const {
    QList<int> rows;
    for (const QTreeWidgetItem* item : selectedItems())
        rows.append(indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)));
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool SortableListView::isRowSelected(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item && item->isSelected();
}

void SortableListView::selectRow(int row) {
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        setCurrentItem(item);
        item->setSelected(true);
    }
}

void SortableListView::swapRows(int a, int b) {
    QTreeWidgetItem* first = topLevelItem(a);
    QTreeWidgetItem* second = topLevelItem(b);
    if (!first || !second || a == b)
        return;
    for (int column = 0; column < columnCount(); ++column) {
        const QString text = first->text(column);
        first->setText(column, second->text(column));
        second->setText(column, text);
    }
    const QVariant firstData = first->data(0, kDataRole);
    first->setData(0, kDataRole, second->data(0, kDataRole));
    second->setData(0, kDataRole, firstData);
    const bool firstSelected = first->isSelected();
    first->setSelected(second->isSelected());
    second->setSelected(firstSelected);
    if (currentItem() == first)
        setCurrentItem(second, 0, QItemSelectionModel::NoUpdate);
    else if (currentItem() == second)
        setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
}

void SortableListView::headingClicked(int column) {
    sortRows(column, column == sortColumn_ ? !ascending_ : true);
}

void SortableListView::sortRows(int column, bool ascending) {
    sortColumn_ = column;
    ascending_ = ascending;
    sortItems(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    emit sorted(column, ascending);
}

void SortableListView::renumber(int from) {
    for (int row = std::max(from, 0); row < rowCount(); ++row)
        topLevelItem(row)->setText(0, QString::number(row + 1));
}

SortableListView* makeSortableList(QWidget* parent, std::span<const ListColumn> columns, const QRect& place,
                                   QAbstractItemView::SelectionMode selection) {
    auto* list = new SortableListView(parent);
    list->setGeometry(place);
    list->setColumns(columns);
    list->setSelectionMode(selection);
    return list;
}

} // namespace tovarel
