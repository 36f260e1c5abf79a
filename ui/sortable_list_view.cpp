// A report list whose columns have value types and sort on a click of their heading.
#include "ui/sortable_list_view.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>

namespace tovarel {
namespace {

// Each row keeps its record in column 0 under this role. recordData, setRecordData and swapRows
// all use this one slot.
constexpr int kRecordRole = Qt::UserRole + 1;

// A row that sorts by its list's column types.
class TypedRow final : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    // Reads the list's own sortColumn() rather than a column passed in. sortRows stores
    // sortColumn_ before calling sortItems, so the type used is the one just chosen. An item
    // outside a list compares column 0 as text.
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
    // The indicator stays hidden until the first sortRows call shows it.
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(true);
    connect(header(), &QHeaderView::sectionClicked, this, &SortableListView::headingClicked);
}

void SortableListView::setColumns(std::span<const ListColumn> columns) {
    // The count is set before labels, widths, types and alignments, so every index used below
    // exists.
    setColumnCount(static_cast<int>(columns.size()));
    QStringList headings;
    for (const ListColumn& column : columns)
        headings << column.heading;
    setHeaderLabels(headings);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        const ListColumn& column = columns[static_cast<std::size_t>(i)];
        setColumnWidth(i, column.width);
        // setColumnType drops columns at or past kMaxTypedColumns, and those columns keep sorting
        // as text.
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
    // Grows the list to reach this column and pads any skipped columns with AlignLeft, because
    // appendRow applies every entry to each new row.
    if (alignments_.size() <= column)
        alignments_.resize(column + 1, Qt::AlignLeft);
    alignments_[column] = alignment;
    headerItem()->setTextAlignment(column, alignment | Qt::AlignVCenter);
}

int SortableListView::appendRow(const QStringList& cells, const QVariant& record) {
    auto* row = new TypedRow();
    // Alignment is copied into the row when it is created, so a later setColumnAlignment call
    // leaves existing rows as they are.
    for (int column = 0; column < alignments_.size(); ++column)
        row->setTextAlignment(column, alignments_[column] | Qt::AlignVCenter);
    for (int column = 0; column < cells.size(); ++column)
        row->setText(column, cells[column]);
    row->setData(0, kRecordRole, record);
    addTopLevelItem(row);
    // addTopLevelItem appends and automatic sorting is off, so the new row is always last and its
    // index is the count minus one.
    return rowCount() - 1;
}

QVariant SortableListView::recordData(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, kRecordRole) : QVariant();
}

bool SortableListView::setRecordData(int row, const QVariant& record) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return false;
    item->setData(0, kRecordRole, record);
    return true;
}

// takeTopLevelItem detaches the row and returns null for an index out of range. Deleting null does
// nothing.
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

void SortableListView::widenColumnToContents(int column) {
    const int needed = sizeHintForColumn(column);
    if (needed > columnWidth(column))
        setColumnWidth(column, needed);
}

void SortableListView::setCellToolTip(int row, int column, const QString& text) {
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setToolTip(column, text);
}

QString SortableListView::cellToolTip(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->toolTip(column) : QString();
}

bool SortableListView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QTreeWidget::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = toolTipAt(help->pos());
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(indexAt(help->pos())));
    return true;
}

QString SortableListView::toolTipAt(const QPoint& position) const {
    const QModelIndex index = indexAt(position);
    const QTreeWidgetItem* item = itemFromIndex(index);
    if (!item)
        return {};
    const QString note = item->toolTip(index.column());
    // A note set with setCellToolTip takes precedence, even when the cell's text is also cut.
    if (!note.isEmpty())
        return note;
    return cellTextIsCut(*item, index.column(), visualRect(index).width()) ? item->text(index.column()) : QString();
}

bool SortableListView::cellTextIsCut(const QTreeWidgetItem& item, int column, int cellWidth) const {
    // The delegate keeps a margin on each side of the text (the style's focus frame margin + 1).
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    // Measures with the cell's own font only when one was set on it, and with the list's font
    // otherwise.
    const QFont shown = item.data(column, Qt::FontRole).isValid() ? item.font(column) : font();
    // Example: with a focus frame margin of 2 the margin is 2·(2+1) = 6. Text 95 px wide in a 100
    // px cell gives 101 > 100, so it counts as cut.
    return QFontMetrics(shown).horizontalAdvance(item.text(column)) + margin > cellWidth;
}

int SortableListView::selectedRow() const {
    const QList<int> rows = selectedRows();
    // The first entry of the sorted list is the lowest selected row, which may differ from the
    // current row.
    return rows.isEmpty() ? -1 : rows.front();
}

QList<int> SortableListView::selectedRows() const {
    QList<int> rows;
    for (const QTreeWidgetItem* item : selectedItems())
        rows.append(indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)));
    // selectedItems() follows selection order, not row order, hence the sort.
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
    // Missing rows, or a equal to b, leave the list untouched.
    if (!first || !second || a == b)
        return;
    // Only text and tooltips up to columnCount() move. Other item properties, such as alignment or
    // font, stay with the row positions.
    for (int column = 0; column < columnCount(); ++column) {
        const QString text = first->text(column);
        first->setText(column, second->text(column));
        second->setText(column, text);
        const QString tip = first->toolTip(column);
        first->setToolTip(column, second->toolTip(column));
        second->setToolTip(column, tip);
    }
    const QVariant firstData = first->data(0, kRecordRole);
    first->setData(0, kRecordRole, second->data(0, kRecordRole));
    second->setData(0, kRecordRole, firstData);
    const bool firstSelected = first->isSelected();
    first->setSelected(second->isSelected());
    second->setSelected(firstSelected);
    if (currentItem() == first)
        setCurrentItem(second, 0, QItemSelectionModel::NoUpdate);
    else if (currentItem() == second)
        setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
}

void SortableListView::headingClicked(int column) {
    // A click on the current sort column flips the direction. Any other column starts ascending.
    sortRows(column, column == sortColumn_ ? !ascending_ : true);
}

void SortableListView::sortRows(int column, bool ascending) {
    sortColumn_ = column;
    ascending_ = ascending;
    // TypedRow::operator< reads sortColumn_ during this call, so both fields must be stored first.
    sortItems(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    emit sorted(column, ascending);
}

void SortableListView::renumber(int from) {
    // A negative `from` starts at row 0. Example: from 3 writes "4", "5", … into column 0 of rows
    // 3 onward.
    for (int row = std::max(from, 0); row < rowCount(); ++row)
        topLevelItem(row)->setText(0, QString::number(row + 1));
}

SortableListView* makeSortableList(QWidget* parent, std::span<const ListColumn> columns, const QRect& place,
                                   QAbstractItemView::SelectionMode selection) {
    auto* list = new SortableListView(parent);
    list->setGeometry(place);
    // Geometry is set before the columns so the list is already placed when its headings and
    // widths are applied.
    list->setColumns(columns);
    list->setSelectionMode(selection);
    return list;
}

} // namespace tovarel
