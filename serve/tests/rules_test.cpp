// The server's rules on their own: which request gets what, the codes, the
// frames' thinning, the browsers' messages and the command line.
#include <gtest/gtest.h>

#include <set>

#include "frame.h"
#include "message.h"
#include "options.h"
#include "qr.h"
#include "rules.h"

namespace korva::serve {
namespace {

// A row of the tables for judge(): the request's method, target and Host header, then the status
// expected and, for a 200, the name of what is served.
struct Request {
  const char* method;
  const char* target;
  const char* host;
  int status;
  const char* name;
};

TEST(ServeRules, LoopbackServesOnlyThePageFilesToThisMachinesName) {
  const Access access{false, 8086, {}};
  const Request table[] = {
      {"GET", "/", "127.0.0.1:8086", 200, "index.html"},
      {"GET", "/index.html", "localhost:8086", 200, "index.html"},
      {"GET", "/app.js", "127.0.0.1:8086", 200, "app.js"},
      {"GET", "/dygraph.min.js", "127.0.0.1:8086", 200, "dygraph.min.js"},
      {"GET", "/recording.csv", "127.0.0.1:8086", 200, "recording.csv"},
      {"GET", "/live", "127.0.0.1:8086", 200, "live"},
      {"GET", "/../etc/passwd", "127.0.0.1:8086", 404, ""},
      {"GET", "/%2e%2e/etc/passwd", "127.0.0.1:8086", 404, ""},
      {"GET", "/%2E%2E%2Fetc%2Fpasswd", "127.0.0.1:8086", 404, ""},
      {"GET", "/./app.js", "127.0.0.1:8086", 404, ""},
      {"GET", "//app.js", "127.0.0.1:8086", 404, ""},
      {"GET", "/app.js/", "127.0.0.1:8086", 404, ""},
      {"GET", "/app.js%00.html", "127.0.0.1:8086", 404, ""},
      {"GET", "/dygraph.js.map", "127.0.0.1:8086", 404, ""},
      {"GET", "/extras/../dygraph.min.js", "127.0.0.1:8086", 404, ""},
      {"GET", "app.js", "127.0.0.1:8086", 404, ""},
      {"POST", "/", "127.0.0.1:8086", 405, ""},
      {"HEAD", "/app.js", "127.0.0.1:8086", 405, ""},
      // Another site's name pointed at 127.0.0.1, or another port: not this page.
      {"GET", "/", "evil.example:8086", 403, ""},
      {"GET", "/", "127.0.0.1:8087", 403, ""},
      {"GET", "/", "", 403, ""},
      {"GET", "/", "127.0.0.1", 403, ""},
  };
  for (const Request& r : table) {
    const Verdict v = judge(access, r.method, r.target, r.host);
    EXPECT_EQ(v.status, r.status) << r.method << " " << r.target << " Host " << r.host;
    // The name means something only for a request that is served, so refused rows leave it
    // unchecked.
    if (r.status == 200) EXPECT_EQ(v.name, QByteArray(r.name)) << r.target;
  }
}

// The code is the first part of the path and must match in length and case, with a slash after it.
// It is judged before the method and the file: a POST with a wrong code gets 403 and with the
// right one 405, and /index.html without a code gets 403 although that page exists. The Host may
// be an address or a machine's name here.
TEST(ServeRules, OnTheNetworkEveryRequestNeedsTheViewCode) {
  const Access access{true, 8086, "abcdefghjkmn"};
  const Request table[] = {
      {"GET", "/abcdefghjkmn/", "192.168.1.5:8086", 200, "index.html"},
      {"GET", "/abcdefghjkmn/app.js", "korvalab-pc:8086", 200, "app.js"},
      {"GET", "/abcdefghjkmn/live", "192.168.1.5:8086", 200, "live"},
      {"GET", "/abcdefghjkmn/recording.xlsx", "192.168.1.5:8086", 200, "recording.xlsx"},
      {"GET", "/", "192.168.1.5:8086", 403, ""},
      {"GET", "/index.html", "192.168.1.5:8086", 403, ""},
      {"GET", "/abcdefghjkmn", "192.168.1.5:8086", 403, ""},
      {"GET", "/abcdefghjkm/", "192.168.1.5:8086", 403, ""},
      {"GET", "/abcdefghjkmnp/", "192.168.1.5:8086", 403, ""},
      {"GET", "/ABCDEFGHJKMN/", "192.168.1.5:8086", 403, ""},
      {"GET", "/x/../abcdefghjkmn/", "192.168.1.5:8086", 403, ""},
      {"GET", "/abcdefghjkmn/../app.js", "192.168.1.5:8086", 404, ""},
      {"GET", "/abcdefghjkmn/%2e%2e/app.js", "192.168.1.5:8086", 404, ""},
      {"POST", "/wrongwrongwr/", "192.168.1.5:8086", 403, ""},
      {"POST", "/abcdefghjkmn/", "192.168.1.5:8086", 405, ""},
  };
  for (const Request& r : table) {
    const Verdict v = judge(access, r.method, r.target, r.host);
    EXPECT_EQ(v.status, r.status) << r.method << " " << r.target;
    if (r.status == 200) EXPECT_EQ(v.name, QByteArray(r.name)) << r.target;
  }
}

TEST(ServeRules, AWebSocketComesOnlyFromThePagesOwnOrigin) {
  const Access loopback{false, 8086, {}}, lan{true, 8086, "abcdefghjkmn"};
  struct Case {
    // A reference, so the two Access objects above must outlive the table.
    const Access& access;
    const char* origin;
    const char* host;
    bool allowed;
  } table[] = {
      {loopback, "http://127.0.0.1:8086", "127.0.0.1:8086", true},
      {loopback, "http://localhost:8086", "localhost:8086", true},
      {loopback, "http://evil.example", "127.0.0.1:8086", false},
      {loopback, "http://evil.example:8086", "evil.example:8086", false},
      {loopback, "null", "127.0.0.1:8086", false},
      {loopback, "", "127.0.0.1:8086", false},
      {loopback, "https://127.0.0.1:8086", "127.0.0.1:8086", false},
      {lan, "http://192.168.1.5:8086", "192.168.1.5:8086", true},
      {lan, "http://192.168.1.6:8086", "192.168.1.5:8086", false},
      {lan, "http://x", "", false},
  };
  for (const Case& c : table)
    EXPECT_EQ(origin_allowed(c.access, c.origin, c.host), c.allowed) << c.origin << " " << c.host;
}

// Codes are read off a screen and typed by hand, hence no 0, o, 1, l or i. That leaves at most 23
// letters and 8 digits.
TEST(ServeRules, CodesAreRandomFromTheAlphabetWithoutLookAlikes) {
  std::set<QByteArray> seen;
  for (int i = 0; i < 200; ++i) {
    const QByteArray code = random_code(12);
    ASSERT_EQ(code.size(), 12);
    for (const char c : code) EXPECT_EQ(QByteArray("0o1li").indexOf(c), -1) << code.constData();
    for (const char c : code) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '2' && c <= '9')) << code.constData();
    seen.insert(code);
  }
  // 200 codes make 19,900 pairs. With 31 characters in 12 places there are about 8 x 10^17 codes,
  // so a repeat points to a broken generator and not to bad luck.
  EXPECT_EQ(seen.size(), 200u);
  EXPECT_TRUE(same_code("abc", "abc"));
  EXPECT_FALSE(same_code("abc", "abd"));
  // A code that is only the beginning of the other must not pass as the same.
  EXPECT_FALSE(same_code("abc", "abcd"));
  EXPECT_FALSE(same_code("", "a"));
}

// Counts are stored sample by sample, so 3 samples of 2 inputs are 6 counts. With fewer samples
// than the 16 runs asked for, nothing is thinned.
TEST(ServeFrame, AFewSamplesGoAsTheyAre) {
  const std::vector<double> t{0.0, 0.01, 0.02};
  const std::vector<std::uint8_t> counts{1, 2, 3, 4, 5, 6};
  const Rows rows = thin(t, counts, 2, 16);
  EXPECT_EQ(rows.t, t);
  EXPECT_EQ(rows.counts, counts);
}

// The samples are cut into runs, and a run gives two rows, for its lowest and its highest: 1,000
// samples in 16 runs of about 62 become 32 rows. Plain averaging or taking every n-th sample would
// lose a spike one sample wide.
TEST(ServeFrame, ThinningKeepsEachRunsLowestAndHighestSoASpikeShows) {
  // 1,000 samples of one input at 100 counts, one spike to 250 and one dip to 3.
  std::vector<double> t;
  std::vector<std::uint8_t> counts;
  for (int s = 0; s < 1000; ++s) {
    t.push_back(s * 0.001);
    counts.push_back(s == 537 ? 250 : s == 123 ? 3 : 100);
  }
  const Rows rows = thin(t, counts, 1, 16);
  ASSERT_EQ(rows.t.size(), 32u);
  ASSERT_EQ(rows.counts.size(), 32u);
  EXPECT_EQ(*std::max_element(rows.counts.begin(), rows.counts.end()), 250);
  EXPECT_EQ(*std::min_element(rows.counts.begin(), rows.counts.end()), 3);
  // A run's highest may come before its lowest, so the rows have to be put in order of time, not
  // of value.
  EXPECT_TRUE(std::is_sorted(rows.t.begin(), rows.t.end()));
  EXPECT_EQ(rows.t.front(), 0.0);
  // The first and the last sample's times survive, so the thinned trace spans the same time as the
  // full one.
  EXPECT_EQ(rows.t.back(), t.back());
  // Each input of two keeps its own extremes.
  std::vector<std::uint8_t> two;
  for (int s = 0; s < 1000; ++s) {
    two.push_back(s == 10 ? 200 : 50);
    two.push_back(s == 990 ? 0 : 60);
  }
  // The first input peaks at sample 10 and the second dips at sample 990. Rows chosen by looking
  // at one input alone would miss the other's extreme.
  const Rows both = thin(t, two, 2, 8);
  // These start at the opposite ends of the range, so only a row that holds the extreme can bring
  // them to 200 and 0.
  std::uint8_t high0 = 0, low1 = 255;
  for (std::size_t r = 0; r < both.t.size(); ++r) {
    high0 = std::max(high0, both.counts[r * 2]);
    low1 = std::min(low1, both.counts[r * 2 + 1]);
  }
  EXPECT_EQ(high0, 200);
  EXPECT_EQ(low1, 0);
}

// The text is compared whole, so the order of the fields and the decimals are fixed too: four for
// a row's time, two for the last number of rec. The counts under v repeat the last row, here 11
// and 21; without rows there is no newest sample, and v is left out.
TEST(ServeFrame, TheMessageCarriesTheNewestCountsAndTheRows) {
  Rows rows;
  rows.t = {1.5, 1.51};
  rows.counts = {10, 20, 11, 21};
  EXPECT_EQ(frame_message(rows, 2, 3, Recording{true, 7, 0.25}),
            R"({"type":"frame","v":[11,21],"s":[[1.5000,10,20],[1.5100,11,21]],"missed":3,"rec":[1,7,0.25]})");
  EXPECT_EQ(frame_message(Rows{}, 2, 0, Recording{}), R"({"type":"frame","s":[],"missed":0,"rec":[0,0,0.00]})");
}

// A message must have exactly its kind's fields with the right JSON types: an extra field, 1 in
// place of true, or "12" in place of 12 is refused. Outputs are 0 and 1 and values whole numbers
// from 0 to 255. Whether a control code is the right one is not decided here, so "abc" is read.
TEST(ServeMessage, OnlyTheThreeKindsWithFieldsInRangeAreRead) {
  struct Case {
    const char* text;
    int kind;  // the variant's index: 0 control, 1 out, 2 record, 3 refused
  } table[] = {
      {R"({"type":"control","code":"abc"})", 0},
      {R"({"type":"out","output":0,"value":0})", 1},
      {R"({"type":"out","output":1,"value":255})", 1},
      {R"({"type":"record","on":true})", 2},
      {R"({"type":"out","output":2,"value":10})", 3},
      {R"({"type":"out","output":-1,"value":10})", 3},
      {R"({"type":"out","output":0,"value":256})", 3},
      {R"({"type":"out","output":0,"value":12.5})", 3},
      {R"({"type":"out","output":0,"value":"12"})", 3},
      {R"({"type":"out","output":0})", 3},
      {R"({"type":"out","output":0,"value":1,"extra":1})", 3},
      {R"({"type":"record","on":1})", 3},
      {R"({"type":"control","code":5})", 3},
      {R"({"type":"control"})", 3},
      {R"({"type":"shutdown"})", 3},
      {R"([1,2,3])", 3},
      {R"(not json)", 3},
      {"", 3},
      {R"({"type":"out","output":0,"value":1e400})", 3},
  };
  for (const Case& c : table) EXPECT_EQ(read_message(c.text).index(), static_cast<std::size_t>(c.kind)) << c.text;
  // std::get throws when the variant holds another kind, so a misread message fails here and is
  // not compared.
  const auto set = std::get<SetOutput>(read_message(R"({"type":"out","output":1,"value":128})"));
  EXPECT_EQ(set.output, 1);
  EXPECT_EQ(set.value, 128);
  EXPECT_EQ(std::get<AskControl>(read_message(R"({"type":"control","code":"k2x"})")).code, "k2x");
  // Well formed except for its length, which is what has it refused.
  const QByteArray long_code = R"({"type":"control","code":")" + QByteArray(300, 'a') + R"("})";
  EXPECT_EQ(read_message(long_code).index(), 3u);
}

TEST(ServeOptions, TheCommandLineIsReadOrRefusedWithItsReason) {
  auto read = [](QStringList words) {
    // The reader expects the command's own name as the first word.
    words.prepend("serve");
    return read_command_line(words);
  };
  const auto plain = std::get<Options>(read({}));
  EXPECT_EQ(plain.port, 8086);
  EXPECT_FALSE(plain.lan);
  EXPECT_EQ(plain.inputs.size(), 8u);
  // Both ways of giving a value are covered, as the next word and after an equals sign. Inputs
  // keep the order in which they were named: v,r gives 3, 2. The rate of 1000 is the highest
  // allowed, as 1001 is refused below.
  const auto set = std::get<Options>(read({"--port", "0", "--lan", "--rate=1000", "--inputs", "v,r"}));
  EXPECT_EQ(set.port, 0);
  EXPECT_TRUE(set.lan);
  EXPECT_EQ(set.rate, 1000.0);
  EXPECT_EQ(set.inputs, (std::vector<int>{3, 2}));
  // The answer has to name the option or input at fault. The value nan needs its own row because
  // comparisons with it are false, so a check for too low or too high alone would let it through.
  struct Bad {
    QStringList words;
    const char* says;
  } table[] = {
      {{"--port", "65536"}, "--port"},  {{"--port", "x"}, "--port"},   {{"--port"}, "--port"},
      {{"--rate", "0"}, "--rate"},      {{"--rate", "1001"}, "--rate"}, {{"--rate", "nan"}, "--rate"},
      {{"--inputs", "v,zz"}, "zz"},     {{"--inputs", "v,v"}, "twice"}, {{"--lan=yes"}, "--lan"},
      {{"--frobnicate"}, "--frobnicate"},
  };
  for (const Bad& b : table) {
    const auto answer = std::get<Answer>(read(b.words));
    EXPECT_EQ(answer.status, 64) << b.words.join(' ').toStdString();
    EXPECT_TRUE(answer.text.contains(b.says)) << answer.text.toStdString();
  }
  // Help is an Answer like the refusals, told apart by its status 0.
  EXPECT_EQ(std::get<Answer>(read({"--help"})).status, 0);
  EXPECT_TRUE(std::get<Answer>(read({"--help"})).text.startsWith("Usage: korvalab"));
}

TEST(ServeQr, TheAddressIsACodeWithItsThreeFinderPatternsAndAQuietZone) {
  const QByteArray address = "http://192.168.1.20:8086/k7wq2mxzr4ht/";
  const QImage image = qr_image(address, 4);
  // The sizes below are divided up and pixels read, so a null image has to end the test here.
  ASSERT_FALSE(image.isNull());
  ASSERT_EQ(image.width(), image.height());
  const int modules = image.width() / 4;  // the code and two light modules each side
  const int size = modules - 4;
  EXPECT_GE(size, 29);  // version 3 or more for 38 bytes at level M
  // A QR code of version n is 17 + 4n modules wide, so version 3 gives 29.
  EXPECT_EQ((size - 17) % 4, 0);
  // Takes module coordinates with 0, 0 at the code's corner, adds the 2 light modules of the
  // margin and reads a pixel inside the 4 x 4 square: module 0, 0 is read at pixel 9, 9.
  // Coordinates of -2 and -1 therefore reach the margin.
  auto dark = [&](int x, int y) { return qGray(image.pixel((x + 2) * 4 + 1, (y + 2) * 4 + 1)) < 128; };
  // A finder pattern: a dark 7 x 7 ring, a light ring, a dark 3 x 3 centre.
  auto finder = [&](int x0, int y0) {
    for (int i = 0; i < 7; ++i) {
      if (!dark(x0 + i, y0) || !dark(x0 + i, y0 + 6) || !dark(x0, y0 + i) || !dark(x0 + 6, y0 + i)) return false;
    }
    for (int i = 1; i < 6; ++i)
      if (dark(x0 + i, y0 + 1) || dark(x0 + i, y0 + 5)) return false;
    for (int y = 2; y < 5; ++y)
      for (int x = 2; x < 5; ++x)
        if (!dark(x0 + x, y0 + y)) return false;
    return true;
  };
  EXPECT_TRUE(finder(0, 0));
  EXPECT_TRUE(finder(size - 7, 0));
  EXPECT_TRUE(finder(0, size - 7));
  // The fourth corner has no finder pattern; scanners tell the code's orientation by that, so a
  // turned or mirrored image fails here.
  EXPECT_FALSE(finder(size - 7, size - 7));
  for (int i = -2; i < size + 2; ++i) EXPECT_FALSE(dark(i, -2) || dark(-2, i)) << i;
  // The terminal's: two rows a line, every line as wide as the code.
  const QStringList lines = qr_text(address, false).split('\n', Qt::SkipEmptyParts);
  // An odd number of rows leaves the last line half used, hence the rounding up: 33 modules make
  // 17 lines.
  EXPECT_EQ(lines.size(), (modules + 1) / 2);
  for (const QString& line : lines) EXPECT_EQ(line.size(), modules);
  EXPECT_TRUE(qr_text(address, true).startsWith("\033[30;47m"));
}

}  // namespace
}  // namespace korva::serve
