#include <gtest/gtest.h>

#include <cmath>

#include "korva/automation/number_reader.h"

using korva::automation::read_lenient_number;

TEST(LenientNumber, Table) {
  const std::pair<const char*, double> cases[] = {
      {"&H378", 888},     {"&h3bc", 956},     {"&H3Bc", 956},     {" 8 8 8 ", 888},
      {"888", 888},       {"\t888\n", 888},   {"888.5", 888.5},   {"8.88e2", 888},
      {"8.88E+2", 888},   {"88800d-2", 888},  {"&O1570", 888},    {"&o1570", 888},
      {"abc", 0},         {"", 0},            {"-", 0},           {"&H", 0},
      {"&X12", 0},        {"12abc", 12},      {"-12.5", -12.5},   {"+7", 7},
      {".5", 0.5},        {"5.", 5},          {"1e", 1},          {"1e+", 1},
      {"2E3x", 2000},     {"&H1G", 1},        {"&O18", 1},        {"1.2.3", 1.2},
      {"- 3", -3},        {"&HFFFF", 65535},  {"1e-400", 0},      {"  ", 0},
      {"8\r88", 8},       {"\r888", 0},       {"&H3\r78", 3},     {"8\n8\t8", 888},
  };
  for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(read_lenient_number(text), value) << '"' << text << '"';
}

TEST(LenientNumber, HugeExponentIsInfinite) {
  EXPECT_TRUE(std::isinf(read_lenient_number("1e999")));
  EXPECT_LT(read_lenient_number("-1e999"), 0);
}
