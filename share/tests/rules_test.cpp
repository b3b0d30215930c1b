// The rules of sharing with the class: names, the broker's address, the lab's
// class setting, the messages, and the outbox's private folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "class_link.h"
#include "class_rules.h"
#include "korva/testing/environment.h"
#include "korva/testing/unprivileged.h"
#include "outbox.h"

namespace fs = std::filesystem;
using namespace korva::share;

// Lengths 32 and 33 pin the longest name from both sides. The name is a std::string because one
// case has a NUL inside, where a plain C string would end after "a".
TEST(ShareNames, OnlyTheSafeSetPasses) {
  struct Case {
    std::string name;
    bool ok;
  };
  const Case cases[] = {
      {"pc07", true},  {"Lab-3_b", true}, {std::string(32, 'a'), true}, {"", false},     {std::string(33, 'a'), false},
      {"pc+", false},  {"pc#", false},    {"a/b", false},               {"a b", false},  {"-pc", false},
      {"_pc", false},  {"p\xc3\xa9", false}, {std::string("a\0b", 3), false}, {"%u", false}, {"a\nb", false},
  };
  for (const Case& c : cases) EXPECT_EQ(name_problem(c.name).empty(), c.ok) << c.name;
}

TEST(ShareBroker, AddressesAreReadStrictly) {
  EXPECT_EQ(parse_broker("broker.school").host, "broker.school");
  EXPECT_EQ(parse_broker("broker.school").port, 1883);
  // port_given tells a default port from a written one, even when both are 1883; the TLS cases
  // further down depend on that difference.
  EXPECT_FALSE(parse_broker("broker.school").port_given);
  EXPECT_EQ(parse_broker("10.0.0.2:1884").port, 1884);
  EXPECT_TRUE(parse_broker("10.0.0.2:1883").port_given);
  // The brackets only separate the address from the port, so the host is kept without them.
  const Broker v6 = parse_broker("[::1]:1999");
  EXPECT_EQ(v6.host, "::1");
  EXPECT_EQ(v6.port, 1999);
  // Ports 0 and 65536 lie just outside the valid range, and the twenty nines exceed 64 bits, so a
  // parser that wrapped around would be caught.
  for (const char* bad : {"", ":1883", "host:", "host:0", "host:65536", "host:12x", "ho st", "host/x", "[::1",
                          "[::1]x", "[zz]:1", "host:99999999999999999999"})
    EXPECT_THROW(parse_broker(bad), BadClassSetting) << bad;
}

// The good text mixes a comment, an empty line and uneven spaces around keys and equals signs, to
// show that none of these changes a value.
TEST(ShareSetting, EveryKeyOnceAndNothingElse) {
  const ClassSetting s = parse_class_setting(
      "# the lab's class\n\nbroker = teacher-pc:1884\nclass=physics-2\n  name = pc07 \n"
      "password-file = /etc/korvalab/class-password\ncafile = /etc/korvalab/ca.crt\n",
      "class");
  // An assertion that ends the test, because the next lines dereference the optional.
  ASSERT_TRUE(s.broker);
  EXPECT_EQ(s.broker->host, "teacher-pc");
  EXPECT_EQ(s.broker->port, 1884);
  EXPECT_EQ(*s.class_name, "physics-2");
  EXPECT_EQ(*s.name, "pc07");
  EXPECT_EQ(*s.password_file, "/etc/korvalab/class-password");
  EXPECT_EQ(*s.cafile, "/etc/korvalab/ca.crt");
  struct Bad {
    const char* text;
    // A part of the message that must appear, so each case fails for its own reason and not merely
    // with the right type.
    const char* says;
  };
  const Bad cases[] = {
      {"broker = a\nbroker = b\n", "line 2: broker is set twice"},
      {"colour = red\n", "is not a setting"},
      {"broker\n", "is not key = value"},
      {"class =\n", "class has no value"},
      {"class = a+b\n", "class:"},
      {"name = pc/7\n", "name:"},
      {"password-file = relative\n", "absolute path"},
      {"class = a\x01\n", "control character"},
      {"broker = host:0\n", "line 1: broker"},
  };
  for (const Bad& c : cases) {
    try {
      parse_class_setting(c.text, "/etc/korvalab/class");
      // Reached only when nothing was thrown. The try block is used instead of EXPECT_THROW
      // because the message has to be looked at too.
      ADD_FAILURE() << c.text << " was taken";
    } catch (const BadClassSetting& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("/etc/korvalab/class"), std::string::npos) << e.what();
    }
  }
  // The text is one long comment and one byte over the limit, so its length is what must refuse
  // it.
  EXPECT_THROW(parse_class_setting(std::string(kMaxSettingBytes + 1, '#'), "f"), BadClassSetting);
}

// Each row gives two settings and the connection expected of them. In the first row the broker is
// taken whole from the first setting: lab-broker keeps port 1883 and does not pick up the second's
// 1999, while the name, missing from the first, comes from the second. With no class given, "lab"
// is used, and with no name, the host's.
TEST(ShareSetting, TheFirstSettingsKeysComeBeforeTheSecondsAndTheRestIsTheDefault) {
  korva::testing::isolate();
  auto setting = [](const char* text) { return parse_class_setting(text, "test"); };
  struct Case {
    const char* first;
    const char* second;
    std::string host;
    int port;
    std::string class_name;
    std::string name;
    bool tls;
  } cases[] = {
      {"broker = lab-broker\nclass = physics\n", "broker = mine:1999\nclass = mine\nname = pc07\n", "lab-broker", 1883,
       "physics", "pc07", false},
      {"", "broker = mine:1999\n", "mine", 1999, "lab", host_name(), false},
      {"name = pc09\n", "broker = mine\nname = pc07\n", "mine", 1883, "lab", "pc09", false},
      // TLS's port unless one is given, whichever setting names the authority.
      {"cafile = /ca.crt\n", "broker = mine\n", "mine", 8883, "lab", host_name(), true},
      {"broker = mine:1884\n", "cafile = /ca.crt\n", "mine", 1884, "lab", host_name(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + "|" + c.second);
    const Connection connection = connection_of(setting(c.first), setting(c.second));
    EXPECT_EQ(connection.broker.host, c.host);
    EXPECT_EQ(connection.broker.port, c.port);
    EXPECT_EQ(connection.class_name, c.class_name);
    EXPECT_EQ(connection.name, c.name);
    EXPECT_EQ(connection.cafile.has_value(), c.tls);
    EXPECT_FALSE(connection.password);
  }
  // Neither setting names a broker, and there is no default for it.
  EXPECT_THROW(connection_of(setting("class = physics\n"), setting("name = pc07\n")), BadClassSetting);

  // The password from the file the first setting names, read as a trusted file.
  const fs::path file = korva::testing::make_temp_folder("password") / "pc07.password";
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // it is read.
  std::ofstream(file) << "s3cret\n";
  fs::permissions(file, fs::perms(0600));
  ClassSetting first;
  first.password_file = file;
  // The first setting's file wins; /none does not exist, so reading it would have thrown. The
  // final newline is not part of the password.
  EXPECT_EQ(connection_of(first, setting("broker = mine\npassword-file = /none\n")).password, "s3cret");
  // 0666 sets the write bit for others, which read_trusted refuses whoever owns the file.
  fs::permissions(file, fs::perms(0666));
  EXPECT_THROW(connection_of(first, setting("broker = mine\n")), BadClassSetting);
}

// The expected volts are count * 5 / 256 to four places: 128 gives 2.5000 and 255 gives 4.9805.
// 200 gives exactly 3.90625, a tie that rounds to the even digit, 3.9062.
TEST(ShareMessages, LiveValuesAndRunsAsDocumented) {
  const std::array<std::uint8_t, 8> counts{0, 1, 128, 255, 51, 102, 7, 200};
  EXPECT_EQ(live_message(42, 1767571200.123456, counts, 3),
            "{\"v\":1,\"seq\":42,\"time\":1767571200.123456,\"unit\":\"counts\","
            "\"counts\":{\"temp\":0,\"light\":1,\"r\":128,\"v\":255,\"ext1\":51,\"ext2\":102,\"ext3\":7,\"ext4\":200},"
            "\"volts\":{\"temp\":0.0000,\"light\":0.0195,\"r\":2.5000,\"v\":4.9805,\"ext1\":0.9961,\"ext2\":1.9922,"
            "\"ext3\":0.1367,\"ext4\":3.9062},\"missed\":3}");
  EXPECT_EQ(status_topic("phys", "pc07"), "korvalab/v1/phys/pc07/status");
  EXPECT_EQ(chunk_topic("phys", "pc07", 17, 2), "korvalab/v1/phys/pc07/runs/17/2");
  // An empty run still counts as one chunk. One byte over a full chunk makes two, the second
  // holding a single byte, which the manifest below shows as 262145 bytes in 2 chunks.
  EXPECT_EQ(chunk_count(0), 1u);
  EXPECT_EQ(chunk_count(kChunkBytes), 1u);
  EXPECT_EQ(chunk_count(kChunkBytes + 1), 2u);
  EXPECT_EQ(run_manifest(17, kChunkBytes + 1),
            "{\"v\":1,\"run\":17,\"bytes\":262145,\"chunks\":2,\"format\":\"csv\"}");
}

// An empty answer means the run may be shared. Among the bad ones, "t_s,v\n0,1" lacks only its
// final newline, the sign of a run cut short.
TEST(ShareMessages, OnlyARunInTheRecordersFormIsShared) {
  EXPECT_EQ(run_problem("t_s,v,v_V\n0.000000,128,2.5000\n0.100000,129,2.5195\n"), "");
  for (const char* bad : {"", "time,v\n0,1\n", "t_s,v\n0,1", "t_s,v\n0,<script>\n", "t_s,v\"\n0,1\n",
                          "t_s,v\n0;1\n"})
    EXPECT_NE(run_problem(bad), "") << bad;
  EXPECT_NE(run_problem("t_s,v\n" + std::string(kMaxRunBytes, '1') + "\n"), "");
}

TEST(ShareOutbox, RunsGoInWholeAndOutOnce) {
  const fs::path root = korva::testing::isolate();
  Outbox outbox(root / "state" / "korvalab" / "outbox");
  EXPECT_EQ(fs::status(outbox.folder()).permissions(), fs::perms::owner_all);
  const std::uint64_t a = outbox.add("t_s,v\n0,1\n");
  const std::uint64_t b = outbox.add("t_s,v\n0,2\n");
  // Both calls may fall in the same millisecond; the second then finds its name taken and moves on
  // to the next free id.
  EXPECT_NE(a, b);
  // min and max are used because ids come from the system clock, which may be set back between the
  // two calls.
  EXPECT_EQ(outbox.ids(), (std::vector<std::uint64_t>{std::min(a, b), std::max(a, b)}));
  EXPECT_EQ(*outbox.read(b), "t_s,v\n0,2\n");
  EXPECT_EQ(fs::status(outbox.folder() / (std::to_string(a) + ".csv")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  outbox.remove(a);
  EXPECT_EQ(outbox.ids(), std::vector<std::uint64_t>{b});
  // A link in its place is never read through.
  fs::create_symlink(root / "elsewhere.csv", outbox.folder() / "5.csv");
  // The link's target is a well-formed run of this user, so only the link itself can be why read
  // returns nothing.
  std::ofstream(root / "elsewhere.csv") << "t_s,v\n0,3\n";
  EXPECT_FALSE(outbox.read(5));
  // One sharer at a time delivers it.
  EXPECT_TRUE(outbox.try_lock());
  // This opens the folder anew, and the lock is held per opening, so one process is enough to show
  // the refusal.
  Outbox again(outbox.folder());
  EXPECT_FALSE(again.try_lock());
}

TEST(ShareOutbox, AFolderOthersCanReachOrALinkIsRefused) {
  const fs::path root = korva::testing::isolate();
  const fs::path open = root / "open";
  fs::create_directories(open);
  // Mode 0750: the group may list and enter the folder but not write to it, and that already
  // refuses it.
  fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  EXPECT_THROW(Outbox{open}, std::runtime_error);
  fs::create_directories(root / "real");
  fs::permissions(root / "real", fs::perms::owner_all);
  // The target would be accepted under its own path, so the refusal comes from the link.
  fs::create_directory_symlink(root / "real", root / "link");
  EXPECT_THROW(Outbox{root / "link"}, std::runtime_error);
  // Another user's folder, even 0700, is not this user's outbox (root, who
  // may open it, checks whose it is; another user cannot open it at all).
  const fs::path theirs = root / "theirs";
  fs::create_directories(theirs);
  fs::permissions(theirs, fs::perms::owner_all);
  // Giving a folder to another user needs root, so this part is passed over in an ordinary run.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(theirs.c_str(), korva::testing::kOtherUser, korva::testing::kOtherUser), 0);
    EXPECT_THROW(Outbox{theirs}, std::runtime_error);
  }
}

// A link that cannot share (a TLS file it cannot read) says why and ends, and
// the runs it was given still go into the outbox, for the next sharer.
TEST(ShareOutbox, ALinkThatCannotShareStillPutsItsRunsInTheOutbox) {
  const fs::path root = korva::testing::isolate();
  const fs::path folder = root / "state" / "korvalab" / "outbox";
  korva::share::ClassLink link(
      [&] {
        korva::share::Connection c;
        c.broker = korva::share::parse_broker("127.0.0.1:1", "the broker");
        c.class_name = "phys";
        c.name = "pc07";
        // The missing file makes the Sharer's constructor throw before any connection is tried, so
        // no broker is needed at the address above.
        c.cafile = root / "no-such-ca.crt";
        return c;
      },
      folder);
  link.add_run([] { return std::string("t_s,v\n0,1\n"); });
  link.start();
  // Waits up to 500 times 10 ms, about five seconds, for the link to end.
  for (int i = 0; i < 500 && !link.ended(); ++i) ::usleep(10'000);
  ASSERT_TRUE(link.ended());
  EXPECT_EQ(link.state(), korva::share::ClassLink::State::Failed);
  EXPECT_NE(link.problem().find("no-such-ca.crt"), std::string::npos) << link.problem();
  Outbox outbox(folder);
  // Ends the test on an empty outbox, since the next line takes the first id.
  ASSERT_EQ(outbox.ids().size(), 1u);
  EXPECT_EQ(*outbox.read(outbox.ids()[0]), "t_s,v\n0,1\n");
}
