// A chart gives back all it took: programs make one per window, and tests and
// design views make many.
#include <malloc.h>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "korva/forms/chart.h"

namespace {

// AddressSanitizer replaces malloc with an allocator of its own, which mallinfo2()
// knows nothing of: there the heap never seems to grow.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapSeenByMallinfo = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kHeapSeenByMallinfo = false;
#else
constexpr bool kHeapSeenByMallinfo = true;
#endif
#else
constexpr bool kHeapSeenByMallinfo = true;
#endif

std::size_t heap_in_use() { return mallinfo2().uordblks; }

void make_and_show_chart() {
  korva::forms::Chart chart;
  chart.resize(480, 330);
  chart.show();
  QCoreApplication::processEvents();  // lays out and draws the chart's items
}

TEST(ChartMemory, ChartsComeAndGoWithoutGrowingTheHeap) {
  if (!kHeapSeenByMallinfo)
    GTEST_SKIP() << "built with AddressSanitizer: mallinfo2() does not see its allocator, so "
                    "the heap cannot be measured in this build";
  for (int i = 0; i < 20; ++i) make_and_show_chart();  // Qt's own caches fill up first
  const std::size_t before = heap_in_use();
  constexpr int kCharts = 40;
  for (int i = 0; i < kCharts; ++i) make_and_show_chart();
  const std::size_t after = heap_in_use();
  const long long growth = static_cast<long long>(after) - static_cast<long long>(before);
  // A chart holds some 35 kB of Qt Charts items; Qt's glyph and pixmap caches
  // still grow by a kilobyte or two per chart drawn. Anything near a chart's own
  // size staying behind is a chart that was not given back.
  EXPECT_LT(growth / kCharts, 8192) << growth << " bytes kept after " << kCharts << " charts";
}

}  // namespace
