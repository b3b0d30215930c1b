// The data table's model and view over the runs of an experiment, offscreen.
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "korva/recorder/experiment.h"
#include "korva/testing/environment.h"
#include "run_table.h"

namespace korva::recorder {
namespace {

// Checks how one run of an experiment is shown as table rows, how rows map to ranges of time or of
// a signal and back, and how a view selects and copies them. Tests build runs from raw counts, add
// them to the experiment and name the one to show by its index. The table holds on to the
// experiment, but a test must tell it of changes: units_changed() after a new unit or locale,
// grew() after new samples. The first fixture supplies the experiment and its units; the second
// puts the table under a shown view. The process-wide default locale is shared by the tests, so
// the fixture resets it.
constexpr int kTemp = 0, kLight = 1, kR = 2, kV = 3, kOut1 = kInputCount;

// A run sampled at `rate` a second, whose column c at sample s holds counts(s, c).
template <typename Counts>
Run sampled(const std::string& name, std::vector<int> ids, std::size_t samples, double rate, Counts counts) {
  // The ids also fix the column order: counts(s, c) gets the position in ids, not the signal id. A
  // count is cut to eight bits, so callers with long runs wrap it with % 256 themselves.
  Run run(name, ids);
  std::vector<std::uint8_t> row(ids.size());
  for (std::size_t s = 0; s < samples; ++s) {
    for (std::size_t c = 0; c < row.size(); ++c) row[c] = static_cast<std::uint8_t>(counts(s, c));
    run.append(static_cast<double>(s) / rate, row);
  }
  return run;
}

// Gives each test its own experiment in a temp folder. Volts, ohms and a calibration are set here;
// light and out1 keep their default unit, which the tests expect to be counts.
class RunTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected texts use a decimal point, so the locale must not come from the machine that
    // runs the test.
    QLocale::setDefault(QLocale::c());
    folder_ = korva::testing::make_temp_folder("journals-" + std::to_string(++made_));
    experiment_ = std::make_unique<Experiment>(folder_);
    recorder::Setup& setup = experiment_->setup();
    setup.quantities[kV] = Quantity::of(Unit::Volts);
    setup.quantities[kR] = Quantity::of(Unit::Ohms);
    // The calibration passes through two points: count 40 is 20 °C and count 90 is 60 °C, hence 40
    // / 50 = 0.8 °C a count.
    setup.quantities[kTemp] = Quantity::calibrated({"Temperature", "°C", 40, 20, 90, 60});
  }
  void TearDown() override {
    experiment_->discard();
    // Some tests switch to German; without this the next test in the process would start with that
    // locale.
    QLocale::setDefault(QLocale::c());
  }
  Experiment& experiment() { return *experiment_; }
  // Every row of `table` and the rows' text as the table shows them.
  static QItemSelection all(const RunTable& table) {
    return QItemSelection(table.index(0, 0), table.index(table.rowCount() - 1, table.columnCount() - 1));
  }

  // Static because the test framework makes a new fixture object for every test; a plain member
  // would give the same folder name each time.
  static inline int made_ = 0;
  std::filesystem::path folder_;
  std::unique_ptr<Experiment> experiment_;
};

// Five samples at 10 a second of every kind of unit: v in volts, light in
// counts, r in ohms, temp on a calibration, and out1 (a sweep's) in counts.
Run units_run() {
  const int v[] = {0, 51, 128, 255, 200}, light[] = {7, 200, 0, 255, 9}, r[] = {128, 1, 255, 0, 64},
            temp[] = {65, 40, 90, 0, 255}, out1[] = {0, 64, 128, 192, 255};
  // The ids are deliberately not in numeric order, so the tests can see that columns follow the
  // run's own order. The array of columns below must keep the same order as this list.
  return sampled("Run 1", {kV, kLight, kR, kTemp, kOut1}, 5, 10, [&](std::size_t s, std::size_t c) {
    const int* columns[] = {v, light, r, temp, out1};
    return columns[c][s];
  });
}

TEST_F(RunTableTest, ColumnsAreTheTimeAndEachSignalInItsUnit) {
  experiment().add(units_run());
  RunTable table(experiment());
  EXPECT_EQ(table.rowCount(), 0) << "no run shown";
  table.show_run(0);
  // The sizes are asserted, not just expected, because the loops below index rows and columns up
  // to them.
  ASSERT_EQ(table.rowCount(), 5);
  ASSERT_EQ(table.columnCount(), 6);
  const std::vector<QString> titles = {"time (s)", "v (V)", "light (counts)", "r (Ohm)", "temp (°C)", "out1 (counts)"};
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(table.title(c), titles[static_cast<std::size_t>(c)]);
    EXPECT_EQ(table.headerData(c, Qt::Horizontal).toString(), titles[static_cast<std::size_t>(c)]);
  }
  // Each value with the decimals that tell its count from the next: volts 0.02 V
  // apart (2), counts (0), ohms 16 Ohm apart at count 128 (0), a calibration of
  // 0.8 a count (1); the time 0.1 s apart (1). Ohms are 1000 c / (256 - c), the
  // calibration 20 + 0.8 (c - 40).
  const std::vector<std::vector<const char*>> rows = {
      {"0.0", "0.00", "7", "1000", "40.0", "0"},
      {"0.1", "1.00", "200", "4", "20.0", "64"},
      {"0.2", "2.50", "0", "255000", "60.0", "128"},
      {"0.3", "4.98", "255", "0", "-12.0", "192"},
      {"0.4", "3.91", "9", "333", "192.0", "255"},
  };
  for (int s = 0; s < 5; ++s) {
    for (int c = 0; c < 6; ++c) {
      EXPECT_EQ(table.data(table.index(s, c)).toString().toStdString(), rows[static_cast<std::size_t>(s)][static_cast<std::size_t>(c)])
          << "row " << s << " column " << c;
    }
  }
}

TEST_F(RunTableTest, GermanWritesADecimalCommaAndOneWordForCounts) {
  experiment().add(units_run());
  RunTable table(experiment());
  table.show_run(0);
  QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  table.units_changed();
  // One signal covers the whole table; a signal for each cell would give 30 here.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(table.text(2, 0), "0,2");
  EXPECT_EQ(table.text(2, 1), "2,50");
  EXPECT_EQ(table.text(0, 3), "1000") << "no thousands separator";
  EXPECT_EQ(table.text(3, 4), "-12,0");
}

TEST_F(RunTableTest, AUnitChangedIsShownAtOnce) {
  experiment().add(units_run());
  RunTable table(experiment());
  table.show_run(0);
  QSignalSpy headers(&table, &QAbstractItemModel::headerDataChanged);
  experiment().setup().quantities[kV] = Quantity::of(Unit::Counts);
  table.units_changed();
  EXPECT_EQ(headers.count(), 1);
  EXPECT_EQ(table.title(1), "v (counts)");
  EXPECT_EQ(table.text(2, 1), "128");
}

TEST_F(RunTableTest, ARunThatGrowsGetsItsRowsAtTheEnd) {
  // The run starts with no samples, and the index add() returns is what both show_run() and grow()
  // take.
  const std::size_t at = experiment().add(recorder::Run("Run 1", {kV}));
  RunTable table(experiment());
  table.show_run(at);
  EXPECT_EQ(table.rowCount(), 0);
  QSignalSpy inserted(&table, &QAbstractItemModel::rowsInserted);
  const std::uint8_t counts[] = {10};
  // The samples go into the experiment's own run, but the table announces them only when grew() is
  // called. Three samples come as one insertion, rows 0 to 2.
  experiment().grow(at, [&](recorder::Run& run) { for (int s = 0; s < 3; ++s) run.append(s * 0.01, counts); });
  table.grew();
  experiment().grow(at, [&](recorder::Run& run) { run.append(0.03, counts); });
  table.grew();
  table.grew();  // nothing new: nothing told
  ASSERT_EQ(inserted.count(), 2);
  // Arguments 1 and 2 of rowsInserted are the first and last new row, both inclusive, so a single
  // new row has them equal, as with 3 and 3 below.
  EXPECT_EQ(inserted[0][1].toInt(), 0);
  EXPECT_EQ(inserted[0][2].toInt(), 2);
  EXPECT_EQ(inserted[1][1].toInt(), 3);
  EXPECT_EQ(inserted[1][2].toInt(), 3);
  EXPECT_EQ(table.rowCount(), 4);
  EXPECT_EQ(table.text(3, 0), "0.03");
}

TEST_F(RunTableTest, ARunRemovedShowsNothingAndNeverReadsPastTheRuns) {
  experiment().add(units_run());
  experiment().add(units_run());
  RunTable table(experiment());
  table.show_run(1);
  experiment().remove(1);
  // Before the window shows another run, the view may still ask.
  EXPECT_EQ(table.run(), nullptr);
  EXPECT_EQ(table.text(0, 0), "");
  // Index 1 is now past the end, since one run is left at index 0. Asking for it leaves the table
  // with no run instead of failing.
  table.show_run(1);
  EXPECT_EQ(table.rowCount(), 0);
  EXPECT_FALSE(table.run_index());
  table.show_run(std::nullopt);
  EXPECT_EQ(table.columnCount(), 0);
}

TEST_F(RunTableTest, TheRowsOfARangeOfTimeAndBack) {
  // 100 samples at 10 a second: t = 0.0 to 9.9.
  experiment().add(sampled("Run 1", {kV}, 100, 10, [](std::size_t s, std::size_t) { return s; }));
  RunTable table(experiment());
  table.show_run(0);
  const struct {
    double from, to;
    std::vector<std::pair<std::size_t, std::size_t>> rows;
  } cases[] = {{0.5, 1.5, {{5, 16}}},
               {1.5, 0.5, {{5, 16}}},     // dragged right to left
               {-3, 0.05, {{0, 1}}},      // from before the run
               {9.85, 20, {{99, 100}}},   // to past its end
               {0.51, 0.59, {}},          // between two samples
               {20, 30, {}}};
  for (const auto& c : cases) {
    const QItemSelection rows = table.rows_in(c.from, c.to);
    // pieces() gives half-open pairs of rows: 0.5 to 1.5 s takes samples 5 to 15, written as {5,
    // 16}.
    EXPECT_EQ(table.pieces(rows), c.rows) << c.from << " to " << c.to;
    for (const QItemSelectionRange& range : rows) {
      EXPECT_EQ(range.left(), 0);
      EXPECT_EQ(range.right(), table.columnCount() - 1) << "whole rows";
    }
    // The way back gives the times of the first and last selected samples, not the range asked
    // for: -3 to 0.05 comes back as 0 to 0. With no rows there is no range.
    const auto back = table.range_of(rows);
    if (c.rows.empty()) {
      EXPECT_FALSE(back);
      continue;
    }
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->first, static_cast<double>(c.rows.front().first) / 10);
    EXPECT_DOUBLE_EQ(back->second, static_cast<double>(c.rows.back().second - 1) / 10);
  }
}

TEST_F(RunTableTest, TheRowsOfARangeOfAnXyGraphsSignal) {
  // A sweep of out1 up from 0 to 250 in steps of 50 and down again, v reading it.
  const int out[] = {0, 50, 100, 150, 200, 250, 200, 150, 100, 50, 0};
  experiment().add(sampled("Sweep 1", {kOut1, kV}, 11, 2, [&](std::size_t s, std::size_t) { return out[s]; }));
  RunTable table(experiment());
  table.show_run(0);
  // out1 in counts; v in volts (50 counts is 0.977 V).
  EXPECT_EQ(table.pieces(table.rows_in(90, 160, kOut1)), (std::vector<std::pair<std::size_t, std::size_t>>{{2, 4}, {7, 9}}));
  // The limits are in the signal's shown unit: 3.5 V is 179.2 counts, so samples 4 to 6 with 200,
  // 250 and 200 fit.
  EXPECT_EQ(table.pieces(table.rows_in(3.5, 10, kV)), (std::vector<std::pair<std::size_t, std::size_t>>{{4, 7}}));
  EXPECT_TRUE(table.rows_in(0, 255, kLight).isEmpty()) << "the run did not take light";
  const auto range = table.range_of(table.rows_in(90, 160, kOut1), kOut1);
  ASSERT_TRUE(range);
  EXPECT_DOUBLE_EQ(range->first, 100);
  EXPECT_DOUBLE_EQ(range->second, 150);
  // 1.5 V is 76.8 counts, which takes in 0 and 50 at both ends of the sweep. The range is the
  // smallest and largest value over both pieces, not the first and last row's.
  const auto volts = table.range_of(table.rows_in(0, 1.5, kV), kV);
  ASSERT_TRUE(volts);
  EXPECT_DOUBLE_EQ(volts->first, 0);
  EXPECT_DOUBLE_EQ(volts->second, 50 / 51.2);
}

TEST_F(RunTableTest, TheSelectedRowsAsTextWithTabsAndAHeader) {
  experiment().add(units_run());
  RunTable table(experiment());
  table.show_run(0);
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  table.units_changed();
  QItemSelection selection;
  // The ranges are added out of order and overlap on purpose: the text must still come out in row
  // order, 1 to 3, with no row repeated.
  selection.select(table.index(3, 2), table.index(3, 2));  // one cell: its whole row
  selection.select(table.index(1, 0), table.index(2, 5));
  selection.select(table.index(2, 0), table.index(2, 0));  // twice: once
  EXPECT_EQ(table.text_of(selection).toStdString(),
            "time (s)\tv (V)\tlight (counts)\tr (Ohm)\ttemp (°C)\tout1 (counts)\n"
            "0,1\t1,00\t200\t4\t20,0\t64\n"
            "0,2\t2,50\t0\t255000\t60,0\t128\n"
            "0,3\t4,98\t255\t0\t-12,0\t192\n");
  // An empty selection gives no header line either.
  EXPECT_EQ(table.text_of(QItemSelection()), "");
  const recorder::Run part = table.run_of(selection);
  EXPECT_EQ(part.name(), "Run 1");
  EXPECT_EQ(part.signal_ids(), experiment()[0].signal_ids());
  ASSERT_EQ(part.size(), 3u);
  for (std::size_t s = 0; s < 3; ++s) {
    // The part keeps the original times, so its first sample is still at 0.1 s and does not
    // restart at zero.
    EXPECT_DOUBLE_EQ(part.time(s), experiment()[0].time(s + 1));
    for (const Column c : part.columns()) EXPECT_EQ(part.count(s, c), experiment()[0].count(s + 1, c));
  }
}

class RunTableViewTest : public RunTableTest {
 protected:
  void SetUp() override {
    RunTableTest::SetUp();
    table_ = std::make_unique<RunTable>(experiment());
    view_ = std::make_unique<RunTableView>();
    view_->setModel(table_.get());
    view_->resize(400, 300);
    view_->show();
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
  }
  void TearDown() override {
    // The order matters: the view goes before the model it shows, and the model before the
    // experiment it reads is discarded.
    view_.reset();
    table_.reset();
    RunTableTest::TearDown();
  }
  std::unique_ptr<RunTable> table_;
  std::unique_ptr<RunTableView> view_;
};

TEST_F(RunTableViewTest, ARangeFromTheGraphIsSelectedAndScrolledToTellingNoOne) {
  experiment().add(sampled("Run 1", {kV}, 1000, 100, [](std::size_t s, std::size_t) { return s % 256; }));
  table_->show_run(0);
  QSignalSpy told(view_.get(), &RunTableView::rows_selected);
  view_->select_rows(table_->rows_in(7.0, 7.5));
  EXPECT_EQ(told.count(), 0) << "the graph's own range is not sent back to it";
  const QModelIndexList rows = view_->selectionModel()->selectedRows();
  // At 100 samples a second, 7.0 to 7.5 s is samples 700 to 750, both ends included, which makes
  // 51.
  ASSERT_EQ(rows.size(), 51);
  EXPECT_EQ(rows.front().row(), 700);
  EXPECT_EQ(view_->rowAt(0), 700) << "scrolled to the first row selected";
  // The user's own selection is told.
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, view_->visualRect(table_->index(705, 1)).center());
  EXPECT_EQ(told.count(), 1);
  const auto range = table_->range_of(view_->selectionModel()->selection());
  ASSERT_TRUE(range);
  EXPECT_DOUBLE_EQ(range->first, 7.05);
  EXPECT_DOUBLE_EQ(range->second, 7.05);
}

TEST_F(RunTableViewTest, CtrlCCopiesTheSelectedRows) {
  experiment().add(units_run());
  table_->show_run(0);
  view_->setFocus();
  view_->select_rows(table_->rows_in(0.05, 0.25));
  // Text left on the clipboard from before must not be able to pass for the copy.
  QApplication::clipboard()->clear();
  QTest::keyClick(view_.get(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
            "time (s)\tv (V)\tlight (counts)\tr (Ohm)\ttemp (°C)\tout1 (counts)\n"
            "0.1\t1.00\t200\t4\t20.0\t64\n"
            "0.2\t2.50\t0\t255000\t60.0\t128\n");
}

TEST_F(RunTableViewTest, AMillionRowsScrollToTheEnd) {
  // Two million samples at 1,000 a second: the view lays no row out to scroll.
  experiment().add(sampled("Run 1", {kV, kLight}, 2'000'000, 1000, [](std::size_t s, std::size_t c) { return (s + c) % 256; }));
  table_->show_run(0);
  ASSERT_EQ(table_->rowCount(), 2'000'000);
  view_->scrollToBottom();
  QApplication::processEvents();
  // The point lies just inside the bottom edge of the viewport, where the last row must be; below
  // the rows rowAt() would give -1.
  const int last = view_->rowAt(view_->viewport()->height() - 2);
  EXPECT_EQ(last, 1'999'999);
  EXPECT_EQ(table_->text(1'999'999, 0), "1999.999");
  // Column 1 is v, with 1,999,999 % 256 = 127 counts, so 127 / 51.2 is shown as 2.48.
  EXPECT_EQ(table_->text(1'999'999, 1), QLocale::c().toString(((1'999'999 % 256) / 51.2), 'f', 2));
  EXPECT_EQ(view_->verticalScrollBar()->value(), view_->verticalScrollBar()->maximum());
}

}  // namespace
}  // namespace korva::recorder
