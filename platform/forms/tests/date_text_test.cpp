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

TEST(DateText, MidnightShowsTheDateAlone) {
  EXPECT_EQ(general_date(kMidnight, QLocale(QLocale::English, QLocale::UnitedStates)), "3/5/2024");
  EXPECT_EQ(general_date(kMidnight, QLocale(QLocale::German, QLocale::Germany)), "05.03.2024");
  EXPECT_EQ(general_date(kMidnight.addSecs(1), QLocale(QLocale::German, QLocale::Germany)),
            "05.03.2024 00:00:01");
}

TEST(DateText, NowReadsTheClockInUseUntilTheSystemClockIsBack) {
  korva::forms::set_clock([] { return kAfternoon; });
  EXPECT_EQ(korva::forms::now(), kAfternoon);
  korva::forms::set_clock({});
  EXPECT_LT(std::abs(korva::forms::now().secsTo(QDateTime::currentDateTime())), 5);
}

}  // namespace
