// The sortable list: typed columns, heading clicks that sort and reverse, appended rows, row data.
#include "ui/sortable_list_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QToolTip>
#include <gtest/gtest.h>

namespace tovarel {
namespace {

// Returns the texts of one column, top to bottom.
QStringList column(const SortableListView& list, int index) {
    QStringList cells;
    for (int row = 0; row < list.rowCount(); ++row)
        cells << list.cellText(row, index);
    return cells;
}

class SortableListViewTest : public ::testing::Test {
protected:
    // Columns 0 and 3 compare as numbers and column 2 as minutes and seconds. Column 1 keeps the
    // default text type.
    void SetUp() override {
        list.setColumnCount(4);
        list.setHeaderLabels({"No.", "File", "Length", "Freq."});
        list.setColumnType(0, ColumnType::Number);
        list.setColumnType(2, ColumnType::MinutesSeconds);
        list.setColumnType(3, ColumnType::Number);
        const QStringList rows[] = {{"1", "b.swf", "02:00", "44.1 kHz"},
                                    {"2", "a.swf", "01:59", "8.0 kHz"},
                                    {"3", "c.flv", "10:00", "22.1 kHz"},
                                    {"4", "d.swf", "00:05", "11.0 kHz"}};
        for (int i = 0; i < 4; ++i)
            list.appendRow(rows[i], &data[i]);
    }
    // Emitting the header's signal directly stands in for a mouse click on the heading.
    void click(int section) { emit list.header()->sectionClicked(section); }

    SortableListView list;
    int data[4] = {10, 20, 30, 40};
};

TEST_F(SortableListViewTest, HeadingClicksSortByTypeAndReverse) {
    QSignalSpy spy(&list, &SortableListView::sorted);
    click(2);
    // The values are ordered by time, so 00:05 comes first and 10:00 last.
    EXPECT_EQ(column(list, 2), (QStringList{"00:05", "01:59", "02:00", "10:00"}));
    click(2);
    EXPECT_EQ(column(list, 2), (QStringList{"10:00", "02:00", "01:59", "00:05"})) << "the same heading reverses";
    click(3);
    // Compared as text, "11.0 kHz" would come before "8.0 kHz"; as numbers, 8.0 comes first.
    EXPECT_EQ(column(list, 3), (QStringList{"8.0 kHz", "11.0 kHz", "22.1 kHz", "44.1 kHz"})) << "numbers, ascending again";
    click(2);
    EXPECT_EQ(column(list, 2).front(), "00:05") << "direction memory is per list: another heading starts ascending";
    // There are four clicks and four signals. The second argument is true for ascending: the
    // reversing second click gives false, and the fourth click, ascending again, gives true.
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 2);
    EXPECT_FALSE(spy.at(1).at(1).toBool());
    EXPECT_TRUE(spy.at(3).at(1).toBool());
}

TEST_F(SortableListViewTest, RecordsTravelWithTheirRowsAndRenumberingFollowsTheOrder) {
    click(1);
    // Sorting by file puts a.swf, originally row 1, first, so row 0 now holds data[1].
    EXPECT_EQ(column(list, 1), (QStringList{"a.swf", "b.swf", "c.flv", "d.swf"}));
    EXPECT_EQ(list.record<int>(0), &data[1]);
    EXPECT_EQ(list.record<int>(2), &data[2]);
    // renumber rewrites column 0 as 1 to n in the current row order.
    list.renumber();
    EXPECT_EQ(column(list, 0), (QStringList{"1", "2", "3", "4"}));
    EXPECT_TRUE(list.setRecord(0, &data[3]));
    EXPECT_EQ(list.record<int>(0), &data[3]);
    // An out-of-range row is refused by setRecord and gives nullptr from record.
    EXPECT_FALSE(list.setRecord(9, &data[0]));
    EXPECT_EQ(list.record<int>(9), nullptr);
    // A row answers only for the type of record it holds.
    EXPECT_EQ(list.record<double>(0), nullptr);
    const int fixed = 7;
    // A pointer to const is stored, so only record<const int> returns it.
    list.setRecord(3, &fixed);
    EXPECT_EQ(list.record<int>(3), nullptr) << "a record shown read-only is not handed out for changing";
    EXPECT_EQ(list.record<const int>(3), &fixed);
    list.appendRow({"5", "e.swf"});
    EXPECT_EQ(list.record<int>(4), nullptr) << "a row without a record";
}

TEST_F(SortableListViewTest, CellsShowTheirNoteOrTheirWholeTextWhenCut) {
    // A 30-pixel file column is too narrow for the long name set below, so that text is cut.
    list.setColumnWidth(1, 30);
    list.setColumnWidth(2, 200);
    list.resize(600, 200);
    list.show();
    list.topLevelItem(1)->setText(1, "a movie with a very long name.swf");
    list.setCellToolTip(2, 2, "why it failed");
    // Centre of a cell in viewport coordinates, as toolTipAt expects.
    const auto cellCentre = [&](int row, int column) { return list.visualRect(list.model()->index(row, column)).center(); };
    EXPECT_EQ(list.toolTipAt(cellCentre(1, 1)), "a movie with a very long name.swf") << "cut by a narrow column";
    EXPECT_EQ(list.toolTipAt(cellCentre(1, 2)), "") << "a text that fits needs no tip";
    EXPECT_EQ(list.toolTipAt(cellCentre(2, 2)), "why it failed") << "a note wins";
    EXPECT_EQ(list.toolTipAt(QPoint(590, 190)), "") << "below the rows";
    // After the swap, the note set on row 2 is found on row 0.
    list.swapRows(2, 0);
    EXPECT_EQ(list.cellToolTip(0, 2), "why it failed") << "the note moves with the cells";

    // The pointer resting on the cut cell shows the tip.
    const QPoint at = cellCentre(1, 1);
    // A ToolTip help event sent to the viewport does what a resting pointer would.
    QHelpEvent event(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &event);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "a movie with a very long name.swf");
    // Hiding the tip and the list keeps them from reaching later tests.
    QToolTip::hideText();
    list.hide();
}

TEST_F(SortableListViewTest, SwappedRowsExchangeCellsDataSelectionAndFocus) {
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // selectRow makes row 1 both selected and current.
    list.selectRow(1); // a.swf selected and current
    list.swapRows(1, 0);
    EXPECT_EQ(column(list, 1), (QStringList{"a.swf", "b.swf", "c.flv", "d.swf"}));
    // A swap does not renumber, so column 0 reads 2, 1, 3, 4 until renumber is called.
    EXPECT_EQ(column(list, 0), (QStringList{"2", "1", "3", "4"})) << "cells move as they are";
    EXPECT_EQ(list.record<int>(0), &data[1]);
    EXPECT_EQ(list.record<int>(1), &data[0]);
    // Selection and the current item follow a.swf to row 0.
    EXPECT_EQ(list.selectedRows(), QList<int>{0});
    EXPECT_EQ(list.currentItem(), list.topLevelItem(0));
    // An out-of-range row and a row swapped with itself leave the order unchanged.
    list.swapRows(0, 9); // no such row
    list.swapRows(2, 2);
    EXPECT_EQ(column(list, 1), (QStringList{"a.swf", "b.swf", "c.flv", "d.swf"}));
}

TEST_F(SortableListViewTest, ColumnAlignmentReachesHeadingAndNewRows) {
    list.setColumnAlignment(3, Qt::AlignRight);
    list.appendRow({"5", "e.swf", "00:01", "5.5 kHz"});
    // The alignment reaches rows appended after it is set, but only in column 3.
    EXPECT_TRUE(list.topLevelItem(4)->textAlignment(3) & Qt::AlignRight);
    EXPECT_FALSE(list.topLevelItem(4)->textAlignment(1) & Qt::AlignRight);
    EXPECT_TRUE(list.headerItem()->textAlignment(3) & Qt::AlignRight);
}

TEST_F(SortableListViewTest, RowsAppendedAfterASortStayAtTheEnd) {
    click(2);
    list.appendRow({"5", "z.swf", "00:01", "5.5 kHz"});
    EXPECT_EQ(column(list, 2).back(), "00:01");
    // Clicking column 2 twice in a row would reverse it and put 00:01 last. A click on another
    // heading first makes the next click sort ascending.
    click(0); // a new sort places it
    click(2);
    EXPECT_EQ(column(list, 2).front(), "00:01");
}

TEST_F(SortableListViewTest, TinyListsStillAnnounceTheirSortAndWideColumnsStayText) {
    SortableListView empty;
    empty.setColumnCount(1);
    QSignalSpy spy(&empty, &SortableListView::sorted);
    // Sorting a list with no rows still emits sorted once.
    empty.sortRows(0, true);
    EXPECT_EQ(spy.count(), 1);
    // Column 100 is beyond the single column, so the type is not stored and Text is reported.
    empty.setColumnType(100, ColumnType::Number);
    EXPECT_EQ(empty.columnType(100), ColumnType::Text);
    list.deleteRow(0);
    // The fixture's four rows less one leave three.
    EXPECT_EQ(list.rowCount(), 3);
    list.deleteAllRows();
    EXPECT_EQ(list.rowCount(), 0);
}

} // namespace
} // namespace tovarel
