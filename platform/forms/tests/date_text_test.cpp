#include "korva/forms/date_text.h"

#include <gtest/gtest.h>

using korva::forms::general_date;

namespace {

const QDateTime kAfternoon(QDate(2024, 12, 21), QTime(14, 5, 3));
const QDateTime kMidnight(QDate(2024, 3, 5), QTime(0, 0));

TEST(DateText, ShortDateBlankLongTimeInTheLocalesForm) {
  const QLocale us(QLocale::English, QLocale::UnitedStates);
  const QLocale de(QLocale::German, QLocale::Germany);
  const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
  EXPECT_EQ(general_date(kAfternoon, us), "12/21/2024 2:05:03 PM");
  EXPECT_EQ(general_date(kAfternoon, de), "21.12.2024 14:05:03");
  EXPECT_EQ(general_date(kAfternoon, gb), "21/12/2024 14:05:03");
  EXPECT_EQ(general_date(kAfternoon.addSecs(-14 * 3600), us), "12/21/2024 12:05:03 AM");
}

// Midnight to the second: a clock read a few milliseconds past it (as a timer's
// tick is) still shows the date alone.
TEST(DateText, MidnightShowsTheDateAlone) {
  const QLocale us(QLocale::English, QLocale::UnitedStates);
  const QLocale de(QLocale::German, QLocale::Germany);
  struct Case {
    QDateTime when;
    const QLocale& locale;
    const char* text;
  };
  const Case cases[] = {
      {kMidnight, us, "3/5/2024"},
      {kMidnight, de, "05.03.2024"},
      {kMidnight.addMSecs(1), de, "05.03.2024"},
      {kMidnight.addMSecs(999), us, "3/5/2024"},
      {kMidnight.addSecs(1), de, "05.03.2024 00:00:01"},
      {kMidnight.addSecs(60), de, "05.03.2024 00:01:00"},
      {kMidnight.addSecs(3600), us, "3/5/2024 1:00:00 AM"},
      {kMidnight.addMSecs(-1), de, "04.03.2024 23:59:59"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(general_date(c.when, c.locale).toStdString(), c.text) << c.when.toString(Qt::ISODateWithMs).toStdString();
}

TEST(DateText, NowReadsTheClockInUseUntilTheSystemClockIsBack) {
  korva::forms::set_clock([] { return kAfternoon; });
  EXPECT_EQ(korva::forms::now(), kAfternoon);
  korva::forms::set_clock({});
  EXPECT_LT(std::abs(korva::forms::now().secsTo(QDateTime::currentDateTime())), 5);
}

}  // namespace
