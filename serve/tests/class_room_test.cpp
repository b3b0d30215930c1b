// The teacher's page's reading of the class's messages: the topic tree, what is
// taken, what is dropped and counted, runs assembled from chunks in any order,
// and the workbook of the runs.
#include <gtest/gtest.h>

#include <QByteArray>
#include <string>

#include "class_room.h"
#include "class_rules.h"
#include "class_topic.h"

namespace korva::serve {
namespace {

using share::ClassTopic;

// The refused rows include a level too many or too few, an empty level, a space or the MQTT
// wildcard + in a name, another version, and run numbers that are not plain decimals. So 05 is
// refused although 5 is read, and 99999999999999999999 is refused because it lies above the
// largest 64-bit value, 18446744073709551615.
TEST(ClassTopic, OnlyTheTreesFourShapesWithSafeNamesAreRead) {
  struct Case {
    const char* topic;
    bool read;
    ClassTopic::Kind kind;
    std::uint64_t run;
    std::size_t chunk;
  };
  const Case cases[] = {
      {"korvalab/v1/phys/pc07/status", true, ClassTopic::Kind::Status, 0, 0},
      {"korvalab/v1/phys/pc07/live", true, ClassTopic::Kind::Live, 0, 0},
      {"korvalab/v1/phys/pc07/runs/1767571200123", true, ClassTopic::Kind::Manifest, 1767571200123, 0},
      {"korvalab/v1/phys/pc07/runs/5/0", true, ClassTopic::Kind::Chunk, 5, 0},
      {"korvalab/v1/phys/pc07/runs/5/255", true, ClassTopic::Kind::Chunk, 5, 255},
      {"korvalab/v1/phys/pc07/runs/5/256", false, {}, 0, 0},  // past a 64 MiB run's chunks
      {"korvalab/v1/phys/pc07/runs/05", false, {}, 0, 0},
      {"korvalab/v1/phys/pc07/runs/-5", false, {}, 0, 0},
      {"korvalab/v1/phys/pc07/runs/5/0/x", false, {}, 0, 0},
      {"korvalab/v1/phys/pc07/runs/99999999999999999999", false, {}, 0, 0},
      {"korvalab/v1/phys/pc07/runs", false, {}, 0, 0},
      {"korvalab/v1/phys/pc07/other", false, {}, 0, 0},
      {"korvalab/v1/phys/pc07/status/", false, {}, 0, 0},
      {"korvalab/v1/phys/pc 7/live", false, {}, 0, 0},
      {"korvalab/v1/phys/+/live", false, {}, 0, 0},
      {"korvalab/v1//pc07/live", false, {}, 0, 0},
      {"korvalab/v2/phys/pc07/live", false, {}, 0, 0},
      {"korvalab/v1", false, {}, 0, 0},
      {"korvalab/v1/phys/pc07", false, {}, 0, 0},
      {"", false, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic);
    const auto topic = share::parse_class_topic(c.topic);
    // ASSERT ends the test at the first mismatch, because the checks below dereference the
    // optional. Kind, run and chunk are only fillers in a refused row, which stops at the
    // continue.
    ASSERT_EQ(topic.has_value(), c.read);
    if (!c.read) continue;
    EXPECT_EQ(topic->kind, c.kind);
    EXPECT_EQ(topic->class_name, "phys");
    EXPECT_EQ(topic->name, "pc07");
    EXPECT_EQ(topic->run, c.run);
    EXPECT_EQ(topic->chunk, c.chunk);
  }
}

// A live message as korvalab share writes it.
QByteArray live(std::uint8_t v) {
  // v goes to index 3, the place of the input that the message writes as "v"; the next test edits
  // that text and reads counts[3] back.
  const std::array<std::uint8_t, 8> counts{1, 2, 3, v, 5, 6, 7, 8};
  return QByteArray::fromStdString(share::live_message(3, 1767571200.25, counts, 0));
}

// One room takes the whole table, so the counter must rise by exactly one a row. Several rows are
// made by replacing text in a good message: if that text were not there, the message would stay
// good, be taken and fail its row.
TEST(ClassRoom, WhatIsNotTheClasssMessageIsDroppedAndCountedAndMakesNoPc) {
  // The message holds two "v" fields. With 200 as the input's value, replacing "v":1 cannot touch
  // the input's own field; with 100 it would turn "v":100 into "v":200 as well.
  const QByteArray good = live(200);
  QByteArray big = good;
  // Spaces after a JSON value are still valid JSON, so only the length can be the reason for
  // dropping this one.
  big.append(QByteArray(kMaxLiveBytes, ' '));
  // Among the manifests, one names run 8 under the topic of run 7, and one claims 2 chunks for 10
  // bytes, which fit in 1. The last row is a chunk one byte over the limit.
  const std::pair<const char*, QByteArray> bad[] = {
      {"korvalab/v1/other/pc01/live", good},  // another class
      {"korvalab/v1/phys/pc01/nothing", good},
      {"korvalab/v1/phys/pc01/live", "{"},
      {"korvalab/v1/phys/pc01/live", "[1,2]"},
      {"korvalab/v1/phys/pc01/live", big},
      {"korvalab/v1/phys/pc01/live", QByteArray(good).replace("\"v\":1", "\"v\":2")},
      {"korvalab/v1/phys/pc01/live", QByteArray(good).replace("\"v\":200", "\"v\":256")},
      {"korvalab/v1/phys/pc01/live", QByteArray(good).replace("\"v\":200", "\"v\":-1")},
      {"korvalab/v1/phys/pc01/live", QByteArray(good).replace("\"v\":200", "\"v\":2.5")},
      {"korvalab/v1/phys/pc01/live", QByteArray(good).replace("\"v\":200", "\"v\":\"200\"")},
      {"korvalab/v1/phys/pc01/live", QByteArray(good).replace("\"temp\":", "\"tmp\":")},
      {"korvalab/v1/phys/pc01/live", QByteArray(good).replace("\"time\":", "\"when\":")},
      {"korvalab/v1/phys/pc01/status", "on"},
      {"korvalab/v1/phys/pc01/runs/7", R"({"v":1,"run":8,"bytes":10,"chunks":1,"format":"csv"})"},
      {"korvalab/v1/phys/pc01/runs/7", R"({"v":1,"run":7,"bytes":10,"chunks":2,"format":"csv"})"},
      {"korvalab/v1/phys/pc01/runs/7", R"({"v":1,"run":7,"bytes":10,"chunks":1,"format":"bin"})"},
      {"korvalab/v1/phys/pc01/runs/7", R"({"v":1,"run":7,"bytes":99999999999,"chunks":1,"format":"csv"})"},
      {"korvalab/v1/phys/pc01/runs/7/0", QByteArray(static_cast<qsizetype>(share::kChunkBytes) + 1, 'x')},
  };
  ClassRoom room("phys");
  std::uint64_t dropped = 0;
  for (const auto& [topic, payload] : bad) {
    SCOPED_TRACE(topic);
    // take() answers with the name of the PC whose message it took, and with an empty name when it
    // dropped the message.
    EXPECT_EQ(room.take(topic, payload), "");
    EXPECT_EQ(room.dropped(), ++dropped);
    EXPECT_FALSE(room.last_problem().isEmpty());
  }
  // A PC gets its entry only with a message that is taken, so bad messages naming pc01 must not
  // have left an empty one.
  EXPECT_TRUE(room.pcs().empty());
  // The same PC's well-formed messages are taken.
  EXPECT_EQ(room.take("korvalab/v1/phys/pc01/live", good), "pc01");
  EXPECT_EQ(room.take("korvalab/v1/phys/pc01/status", "offline"), "pc01");
  const ClassPc& pc = room.pcs().at("pc01");
  ASSERT_EQ(pc.live.size(), 1u);
  EXPECT_EQ(pc.live[0].counts[3], 200);
  EXPECT_DOUBLE_EQ(pc.live[0].time, 1767571200.25);
  EXPECT_EQ(pc.online, false);
  // The two messages taken since the loop must not have moved the counter.
  EXPECT_EQ(room.dropped(), dropped);
}

TEST(ClassRoom, ARunIsTakenOnceWholeWhateverTheOrderOfItsParts) {
  std::string csv = "t_s,temp,v\n";
  // The text grows until it is at least 1,000 bytes longer than one chunk, so it splits in two, at
  // a byte that need not end a line. The remainders keep the values in a byte's range: s = 300
  // gives 300.000000,44,132.
  for (int s = 0; csv.size() < share::kChunkBytes + 1000; ++s)
    csv += std::to_string(s) + ".000000," + std::to_string(s % 256) + "," + std::to_string((s * 3) % 256) + "\n";
  const QByteArray bytes = QByteArray::fromStdString(csv);
  const QByteArray manifest = QByteArray::fromStdString(share::run_manifest(42, csv.size()));
  const QByteArray first = bytes.left(static_cast<qsizetype>(share::kChunkBytes));
  const QByteArray second = bytes.mid(static_cast<qsizetype>(share::kChunkBytes));
  using Part = std::pair<const char*, QByteArray>;
  const Part m{"korvalab/v1/phys/pc02/runs/42", manifest};
  const Part c0{"korvalab/v1/phys/pc02/runs/42/0", first};
  const Part c1{"korvalab/v1/phys/pc02/runs/42/1", second};
  // Chunks may come before the manifest that says how many there are, so they have to be kept
  // until it arrives. The last order completes the run at its first m and then sends every part
  // again.
  const std::vector<Part> orders[] = {{c0, c1, m}, {m, c0, c1}, {c1, m, c0}, {c1, c0, m, c0, c1, m}};
  for (const auto& order : orders) {
    ClassRoom room("phys");
    for (const auto& [topic, payload] : order) room.take(topic, payload);
    EXPECT_EQ(room.dropped(), 0u);
    const ClassPc& pc = room.pcs().at("pc02");
    ASSERT_EQ(pc.runs.size(), 1u);  // a run sent again replaces itself
    const ClassRun& run = pc.runs[0];
    EXPECT_EQ(run.id, 42u);
    EXPECT_EQ(run.columns, (std::vector<std::string>{"temp", "v"}));
    // The expected values come from reading the unsplit bytes with the same reader, so a
    // difference can only come from how the parts were put together.
    const auto expected = read_run_csv(42, bytes);
    ASSERT_TRUE(expected);
    EXPECT_EQ(run.t, expected->t);
    EXPECT_EQ(run.values, expected->values);
    // Guards against two empty results passing as equal.
    EXPECT_GT(run.t.size(), 10000u);
    EXPECT_TRUE(pc.pending.empty());
  }
  // Chunks that are not the manifest's bytes, or not a run's CSV: dropped.
  ClassRoom room("phys");
  room.take(m.first, m.second);
  room.take(c0.first, first);
  // The second chunk is a row longer than the manifest's byte count allows. The run is dropped as
  // one, so three messages add only 1 to the counter.
  room.take(c1.first, second + "1,2,3\n");
  EXPECT_EQ(room.dropped(), 1u);
  // Here the size agrees with the manifest, and it is the reading of the CSV that fails.
  const QByteArray text = "t_s,v\nnot,numbers\n";
  room.take("korvalab/v1/phys/pc02/runs/43", QByteArray::fromStdString(share::run_manifest(43, text.size())));
  room.take("korvalab/v1/phys/pc02/runs/43/0", text);
  EXPECT_EQ(room.dropped(), 2u);
  EXPECT_TRUE(room.pcs().at("pc02").runs.empty());
}

TEST(ClassRoom, ARunsCsvIsReadOnlyInTheRecordersForm) {
  EXPECT_TRUE(read_run_csv(1, "t_s,v\n0.0,1\n0.1,2\n"));
  // A header without rows is a valid run with no samples.
  EXPECT_TRUE(read_run_csv(1, "t_s,v\n"));
  // In order: a field too many, a field too few, no line end after the last row, a first column
  // not called t_s, a value that is not finite, an empty column name, and a number too large for a
  // double.
  for (const char* bad : {"t_s,v\n0.0,1,2\n", "t_s,v\n0.0\n", "t_s,v\n0.0,1", "t,v\n0,1\n", "t_s,v\n0.0,inf\n",
                          "t_s,,v\n0,1,2\n", "t_s,v\n0.0,1e999\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(read_run_csv(1, bad));
  }
}

TEST(ClassRoom, MemoryIsBoundedPerPcAndForTheClass) {
  ClassRoom room("phys");
  for (int i = 0; i < 2 * static_cast<int>(kLiveKept); ++i) room.take("korvalab/v1/phys/pc01/live", live(7));
  EXPECT_EQ(room.pcs().at("pc01").live.size(), kLiveKept);
  EXPECT_EQ(room.pcs().at("pc01").live_seen, 2 * kLiveKept);
  // pc01 already holds one place, so kMaxPcs - 1 of these kMaxPcs + 3 names fit and the other 4
  // are dropped.
  for (std::size_t i = 0; i < kMaxPcs + 3; ++i)
    room.take(QByteArray("korvalab/v1/phys/p") + QByteArray::number(static_cast<qulonglong>(i)) + "/status", "online");
  EXPECT_EQ(room.pcs().size(), kMaxPcs);
  EXPECT_EQ(room.dropped(), 4u);  // pc01 was one of the PCs already
  // Runs on their way from one PC: at most kMaxPending.
  ClassRoom runs("phys");
  // Only chunk 1 is sent for each run, without chunk 0 or a manifest, so none can complete and
  // free its place. The two runs over the limit are dropped and counted.
  for (int id = 1; id <= static_cast<int>(kMaxPending) + 2; ++id)
    runs.take(QByteArray("korvalab/v1/phys/pc01/runs/") + QByteArray::number(id) + "/1", "0,1\n");
  EXPECT_EQ(runs.pcs().at("pc01").pending.size(), kMaxPending);
  EXPECT_EQ(runs.dropped(), 2u);
}

}  // namespace
}  // namespace korva::serve
