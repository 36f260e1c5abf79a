// Numbers in the lists read and sort the same in every locale: the program runs in the user's
// locale (Qt sets it up from the environment), and a comma-decimal one must not turn "22.1 kHz"
// into "22,1 kHz" nor make sorting read "22.1" as 22.
#include "app/list_cells.h"
#include "core/display_format.h"
#include "tests/gui/main_window_fixture.h"
#include "tests/support/sample_movies.h"
#include "ui/list_compare.h"

#include <QHeaderView>
#include <QLocale>
#include <QTest>
#include <clocale>
#include <cstdio>
#include <string>

namespace tovarel::testing {
namespace {

constexpr const char* kCommaLocale = "de_DE.UTF-8";

// Puts the C library and Qt into a comma-decimal locale for one test.
class CommaDecimalLocale {
public:
    CommaDecimalLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {
        active_ = std::setlocale(LC_ALL, kCommaLocale) != nullptr;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~CommaDecimalLocale() {
        std::setlocale(LC_ALL, saved_.c_str());
        QLocale::setDefault(QLocale::c());
    }
    bool active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

class CommaLocaleTest : public MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(locale_.active()) << kCommaLocale << " is not installed; scripts/install-deps.sh generates it";
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        ASSERT_STREQ(text, "1,5") << "the locale really writes a decimal comma";
    }

private:
    CommaDecimalLocale locale_;
};

TEST_F(CommaLocaleTest, ListTextsAreFixedFormats) {
    const struct {
        std::uint32_t rate;
        const char* text;
    } rates[] = {{44100, "44.1 kHz"}, {22050, "22.1 kHz"}, {11025, "11.0 kHz"}, {5512, "5.5 kHz"}, {8000, "8.0 kHz"}, {0, "0.0 kHz"}};
    for (const auto& r : rates)
        EXPECT_EQ(formatKilohertz(r.rate), r.text);

    // Through the window: a converted sound's Freq. cell.
    addFiles({put("a.swf", pcmMovie(0.2))});
    selectSource("a.swf");
    window->runCommand(CommandId::ConvertSelectedToWav);
    EXPECT_EQ(outputColumn(static_cast<int>(OutputColumn::Frequency)), QStringList{"22.1 kHz"});
}

TEST_F(CommaLocaleTest, SortingReadsTheDecimalPoint) {
    const struct {
        ColumnType type;
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {ColumnType::Number, "22.1 kHz", "22.0 kHz", 1},
        {ColumnType::Number, "5.5 kHz", "5.6 kHz", -1},
        {ColumnType::Number, " +3.5", "3.25", 1},
        {ColumnType::Size, "1.5 M", "1.4 M", 1},
        {ColumnType::Size, "0.5 K", "511", 1},
    };
    for (const auto& c : cases) {
        const int result = compareCells(c.type, c.a, c.b, true);
        EXPECT_EQ((result > 0) - (result < 0), c.expected) << c.a << " vs " << c.b;
    }

    // A click on a heading of numbers with decimals sorts them by value.
    SortableListView* list = window->outputList();
    for (const char* rate : {"22.1 kHz", "5.6 kHz", "22.0 kHz", "5.5 kHz"})
        list->appendRow({"", "", "", "", "", rate, "", ""});
    window->show();
    const int column = static_cast<int>(OutputColumn::Frequency);
    const QPoint heading(list->header()->sectionViewportPosition(column) + 10, list->header()->height() / 2);
    QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {}, heading);
    EXPECT_EQ(outputColumn(column), (QStringList{"5.5 kHz", "5.6 kHz", "22.0 kHz", "22.1 kHz"}));
    list->deleteAllRows();
}

} // namespace
} // namespace tovarel::testing
