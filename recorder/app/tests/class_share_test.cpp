// The recorder's "Share with the class" without a broker: the choice and its
// refusals, the lab's setting before the user's, the switch remembered, and a
// run finished while no broker is reached kept in the outbox (the broker's side
// is test_share.py, with a real mosquitto).
#include <sys/socket.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "class_room.h"
#include "class_share.h"
#include "korva/recorder/export.h"
#include "korva/sim/board.h"
#include "korva/testing/environment.h"
#include "outbox.h"

namespace korva::recorder {
namespace {

namespace fs = std::filesystem;

// A loopback port that nothing listens on: bound, then let go.
int closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0 in the zeroed address, which lets the system pick a free one; getsockname
  // then writes the chosen port back into `address`.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

// Turns the event loop until `done`, at most `ms`.
bool until(const std::function<bool()>& done, int ms = 10000) {
  // Gives false when the time runs out, so callers assert on it. Waiting by the event loop lets
  // timers and queued signals be handled meanwhile.
  return QTest::qWaitFor(done, ms);
}

void write_file(const fs::path& file, const std::string& text, fs::perms perms = fs::perms(0644)) {
  fs::create_directories(file.parent_path());
  // The temporary stream is closed at the end of this statement, so the text is written before the
  // permissions change.
  std::ofstream(file) << text;
  // Set explicitly, so the mode does not depend on the umask; some tests need exactly 0666 or
  // 0600.
  fs::permissions(file, perms);
}

// Gives each test its own configuration and state folders, so a remembered switch, a choice or an
// outbox from one test does not reach the next.
class ClassShareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before any ClassShare is made, since the switch, the choice and the outbox are
    // kept between its lifetimes.
    own_ = korva::testing::isolate();
    ::setenv("XDG_CONFIG_HOME", (own_ / "config").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (own_ / "state").c_str(), 1);
    board_ = std::make_unique<sim::Board>(sim::Board::attach(888));
  }

  // Five samples at 0 to 0.4 s: input 3 counts 100 to 104, input 1 stays at 200. Each call builds
  // the same run, so a test can compare with csv_text(a_run(), {}) without keeping the one it
  // shared.
  static recorder::Run a_run() {
    recorder::Run run("Run 1", {3, 1});
    for (int s = 0; s < 5; ++s) {
      const std::uint8_t counts[] = {static_cast<std::uint8_t>(100 + s), 200};
      run.append(s * 0.1, counts);
    }
    return run;
  }

  // Eight inputs at 1,000 a second for half an hour: over the 64 MiB a run may be.
  static recorder::Run a_run_too_long_to_share() {
    recorder::Run long_run("Long", {0, 1, 2, 3, 4, 5, 6, 7});
    const std::uint8_t counts[8] = {100, 101, 102, 103, 104, 105, 106, 107};
    // 1,800,000 samples 1 ms apart make the 1,800 s; reserving them first avoids growing the
    // storage again and again.
    long_run.reserve(1'800'000);
    for (int s = 0; s < 1'800'000; ++s) long_run.append(s * 0.001, counts);
    return long_run;
  }

  // The outbox's runs, as the sharer reads them.
  static std::vector<std::string> outbox_runs() {
    share::Outbox outbox(ClassShare::outbox());
    std::vector<std::string> runs;
    // A run that cannot be read becomes "?", so it fails the comparison instead of dropping out of
    // the list. The lock is not taken, which lets this look in while a ClassShare is running.
    for (const auto id : outbox.ids()) runs.push_back(outbox.read(id).value_or("?"));
    return runs;
  }

  fs::path own_;
  std::unique_ptr<sim::Board> board_;
};

// Each case spoils one field and expects the message to name it: a space in the host, a port above
// 65535, a '/' in the class, a '#' in the PC's name, and a name of 33 letters. The rest checks a
// usable choice and an empty one.
TEST_F(ClassShareTest, AChoiceThatCannotBeUsedIsRefusedSayingWhy) {
  struct Case {
    ShareChoice choice;
    const char* says;
  } cases[] = {
      {{"teacher pc", "", "", "", ""}, "the broker"},
      {{"host:99999", "", "", "", ""}, "the broker"},
      {{"teacher-pc", "phys/2b", "", "", ""}, "the class 'phys/2b'"},
      {{"teacher-pc", "", "pc#1", "", ""}, "the PC's name 'pc#1'"},
      {{"teacher-pc", "", std::string(33, 'a').c_str(), "", ""}, "the PC's name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    try {
      class_setting_of(c.choice);
      // Reached only when the choice was accepted without an exception.
      ADD_FAILURE() << "taken";
    } catch (const share::BadClassSetting& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // The outer spaces are dropped and the port is split off: " teacher-pc:1884 " gives the host
  // teacher-pc and the port 1884.
  const share::ClassSetting good = class_setting_of({" teacher-pc:1884 ", "phys", "pc07", "/p", ""});
  ASSERT_TRUE(good.broker);
  EXPECT_EQ(good.broker->host, "teacher-pc");
  EXPECT_EQ(good.broker->port, 1884);
  EXPECT_EQ(good.class_name, "phys");
  EXPECT_EQ(good.name, "pc07");
  EXPECT_EQ(good.password_file, fs::path("/p"));
  // An empty field gives no value at all, rather than an empty path that would count as set.
  EXPECT_FALSE(good.cafile);
  // Empty fields are left to the lab's setting and the defaults.
  const share::ClassSetting empty = class_setting_of({});
  EXPECT_FALSE(empty.broker || empty.class_name || empty.name || empty.password_file || empty.cafile);
}

// Follows a run all the way: share_run, the outbox's file, then the page's own reader. The file
// must equal the exported CSV, and the reader must find the same times, columns and number of
// values.
TEST_F(ClassShareTest, EveryRunTheRecorderSharesIsOneTheTeachersPageReadsWhole) {
  Calibration celsius;
  celsius.name = "Temperature";
  celsius.unit = "°C";
  // The line through 40 counts at 20 and 90 counts at 60 rises 0.8 a count, so over 0 to 255 it
  // runs from -12 to 192 and brings in negative values.
  celsius.count_a = 40;
  celsius.value_a = 20;
  celsius.count_b = 90;
  celsius.value_b = 60;
  Quantities units{};
  units[0] = Quantity::calibrated(celsius);
  units[kResistanceInput] = Quantity::of(Unit::Ohms);
  units[3] = Quantity::of(Unit::Volts);
  struct Case {
    const char* name;
    std::vector<int> signal_ids;
    Quantities quantities;
  } cases[] = {
      {"counts", {3, 1}, {}},
      {"every unit", {0, 1, 2, 3}, units},
      {"the outputs of a sweep", {8, 3}, units},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder::Run run("Run 1", c.signal_ids);
    // Counts from 0 to 255, each at both ends of the scale.
    for (int s = 0; s < 256; ++s) {
      std::vector<std::uint8_t> counts(c.signal_ids.size(), static_cast<std::uint8_t>(s));
      // Sample 0 has 255 in the last signal and 0 in the others; sample 255 has it the other way
      // round.
      counts.back() = static_cast<std::uint8_t>(255 - s);
      run.append(s * 0.001, counts);
    }
    {
      // The block ends the sharer before the outbox is read. No wait is needed, as a run handed
      // over just before the end is still written.
      ClassShare share;
      share.set_choice({"127.0.0.1:" + QString::number(closed_port()), "phys", "pc07", "", ""});
      share.set_on(true);
      share.share_run(run, c.quantities);
    }
    // What the sharer publishes is the outbox's file: the page's reader takes it whole.
    share::Outbox outbox(ClassShare::outbox());
    ASSERT_EQ(outbox.ids().size(), 1u);
    const std::uint64_t id = outbox.ids().front();
    const std::string csv = *outbox.read(id);
    // Emptied for the next case, which again expects exactly one run.
    outbox.remove(id);
    EXPECT_EQ(csv, csv_text(run, c.quantities));
    const auto read = serve::read_run_csv(id, QByteArray::fromStdString(csv));
    ASSERT_TRUE(read) << csv.substr(0, 200);
    EXPECT_EQ(read->t.size(), run.size());
    // The values form a full grid: two signals over 256 samples give 512.
    EXPECT_EQ(read->columns.size() * read->t.size(), read->values.size());
    const std::vector<std::string> names = column_names(run, c.quantities);
    // The first name is the time's; the reader keeps the times apart in `t`, so the comparison
    // starts at the second.
    EXPECT_EQ(read->columns, std::vector<std::string>(names.begin() + 1, names.end()));
    EXPECT_DOUBLE_EQ(read->t.back(), 0.255);
  }
}

// Shares one run while the sharer is waiting and one just before it is destroyed, with an empty
// run between them. Exactly two identical files must remain, since the empty one leaves none.
TEST_F(ClassShareTest, ARunFinishedWithNoBrokerWaitsInTheOutboxAndOutlivesTheRecorder) {
  const int port = closed_port();
  const recorder::Run run = a_run();
  const Quantities quantities{};
  {
    ClassShare share;
    EXPECT_EQ(share.state(), ClassShare::State::Off);
    share.set_choice({"127.0.0.1:" + QString::number(port), "phys", "pc07", "", ""});
    share.set_on(true);
    // Nothing listens on the port, so the link cannot come up and the sharer settles in Waiting.
    ASSERT_TRUE(until([&] { return share.state() == ClassShare::State::Waiting; })) << share.text().toStdString();
    EXPECT_TRUE(share.text().contains(QString("127.0.0.1:%1").arg(port))) << share.text().toStdString();
    share.share_run(run, quantities);
    share.share_run(recorder::Run("Empty", {3}), quantities);  // nothing to share
    ASSERT_TRUE(until([&] { return share.runs_waiting() == 1; }));
    // The text is waited for separately, as it may follow the count a little later.
    ASSERT_TRUE(until([&] { return share.text().contains("runs waiting: 1"); })) << share.text().toStdString();
    // A run finished as the recorder ends goes in too.
    share.share_run(run, quantities);
  }
  // The runs as File > Export writes them, kept after the recorder ended.
  EXPECT_EQ(outbox_runs(), std::vector<std::string>(2, csv_text(run, quantities)));
}

// The long run goes first on purpose: the short one behind it must still reach the outbox, so a
// refusal does not hold up what follows.
TEST_F(ClassShareTest, ARunTooLongToShareIsSaidBesideTheSwitchAndTheNextOneGoesOn) {
  const recorder::Run long_run = a_run_too_long_to_share();
  ClassShare share;
  share.set_choice({"127.0.0.1:" + QString::number(closed_port()), "phys", "pc07", "", ""});
  share.set_on(true);
  share.share_run(long_run, {});
  share.share_run(a_run(), {});
  // Allowed 30 s instead of the usual 10, because of the size of the run.
  ASSERT_TRUE(until([&] { return share.text().contains("a run cannot be shared"); }, 30000))
      << share.text().toStdString();
  EXPECT_EQ(share.state(), ClassShare::State::Waiting);
  // Either wording of the reason is accepted.
  EXPECT_TRUE(share.text().contains("64 MiB") || share.text().contains("longer")) << share.text().toStdString();
  // Each thing said is set off from the next by "; ", with nothing empty between.
  for (const QString& part : share.text().split("; ")) EXPECT_FALSE(part.trimmed().isEmpty()) << share.text().toStdString();
  ASSERT_TRUE(until([&] { return share.runs_waiting() == 1; }));
  EXPECT_EQ(outbox_runs(), std::vector<std::string>{csv_text(a_run(), {})});
}

// Three sharers live one after another on the same stored settings: the first leaves the switch
// on, the second finds it on and turns it off, the third finds it off. Both runs are handed over
// while it is off, so the outbox stays empty.
TEST_F(ClassShareTest, TheSwitchAndTheChoiceAreRememberedAndARunFinishedOffIsNotShared) {
  const ShareChoice choice{"127.0.0.1:" + QString::number(closed_port()), "phys", "pc07", "", ""};
  {
    ClassShare share;
    share.set_choice(choice);
    share.share_run(a_run(), {});  // off: not shared
    share.set_on(true);
  }
  {
    ClassShare again;
    EXPECT_TRUE(again.on());
    EXPECT_EQ(again.choice().broker, choice.broker);
    EXPECT_EQ(again.choice().name, choice.name);
    ASSERT_TRUE(until([&] { return again.state() == ClassShare::State::Waiting; }));
    again.set_on(false);
    // Checked without a wait: turning the switch off shows at once, even if the link is still
    // ending.
    EXPECT_EQ(again.state(), ClassShare::State::Off);
    again.share_run(a_run(), {});
  }
  ClassShare off;
  EXPECT_FALSE(off.on());
  EXPECT_EQ(off.state(), ClassShare::State::Off);
  EXPECT_TRUE(outbox_runs().empty());
}

TEST_F(ClassShareTest, TurnedOffAndOnAtOnceItSharesAgainOnceTheOldLinkHasEnded) {
  ClassShare share;
  share.set_choice({"127.0.0.1:" + QString::number(closed_port()), "phys", "pc07", "", ""});
  share.set_on(true);
  ASSERT_TRUE(until([&] { return share.state() == ClassShare::State::Waiting; }));
  // The event loop does not run between the two calls, so the second comes while the old link may
  // still be ending.
  share.set_on(false);
  share.set_on(true);
  share.share_run(a_run(), {});
  // Both have to hold at the same moment: the new link is up to waiting, and the run shared during
  // the change was not lost.
  ASSERT_TRUE(until([&] { return share.state() == ClassShare::State::Waiting && share.runs_waiting() == 1; }))
      << share.text().toStdString();
}

TEST_F(ClassShareTest, WithAnotherSharerRunningTheRunsAreLeftToItUntilItEnds) {
  // korvalab share running holds the outbox.
  auto held = std::make_unique<share::Outbox>(ClassShare::outbox());
  // The lock is taken before the ClassShare exists, so the recorder finds the outbox already held.
  ASSERT_TRUE(held->try_lock());
  ClassShare share;
  share.set_choice({"127.0.0.1:" + QString::number(closed_port()), "phys", "pc07", "", ""});
  share.set_on(true);
  ASSERT_TRUE(until([&] { return share.state() == ClassShare::State::OtherSharer; })) << share.text().toStdString();
  EXPECT_TRUE(share.text().contains("korvalab share")) << share.text().toStdString();
  share.share_run(a_run(), {});
  // The recorder still puts its run into the outbox; only the publishing is left to the holder of
  // the lock.
  ASSERT_TRUE(until([&] { return held->ids().size() == 1; }));
  EXPECT_EQ(held->read(held->ids().front()), csv_text(a_run(), {}));
  // The sharer ended: the recorder shares itself.
  held.reset();
  // Nothing is switched here: the recorder has to notice by itself that the lock is free.
  ASSERT_TRUE(until([&] { return share.state() == ClassShare::State::Waiting; })) << share.text().toStdString();
}

// Like the off-and-on test, but the sharer is destroyed with no wait after the second set_on, so
// its end can overtake the restart. The refused run ahead of the good one must not cost the good
// one its place.
TEST_F(ClassShareTest, ARunFinishedAsTheSwitchIsTurnedOffAndOnAndTheRecorderEndsIsKept) {
  {
    ClassShare share;
    share.set_choice({"127.0.0.1:" + QString::number(closed_port()), "phys", "pc07", "", ""});
    share.set_on(true);
    ASSERT_TRUE(until([&] { return share.state() == ClassShare::State::Waiting; }));
    share.set_on(false);
    share.set_on(true);  // starts once the link turned off has ended
    share.share_run(a_run_too_long_to_share(), {});  // refused: never put in the outbox
    share.share_run(a_run(), {});
  }
  EXPECT_EQ(outbox_runs(), std::vector<std::string>{csv_text(a_run(), {})});
}

TEST_F(ClassShareTest, TheLabsSettingComesBeforeTheUsersAndOneThatCannotBeTrustedStopsTheSharing) {
  const int lab_port = closed_port();
  // The variable is used whole as one folder, so it has to be set and hold a single path, not a
  // list separated by colons.
  const fs::path lab = fs::path(std::getenv("XDG_CONFIG_DIRS")) / "korvalab" / "class";
  write_file(lab, "broker = 127.0.0.1:" + std::to_string(lab_port) + "\nclass = physics\n");
  {
    ClassShare share;
    // The user's port 1 differs from the lab's, so the port in the text shows which setting was
    // used.
    share.set_choice({"127.0.0.1:1", "mine", "pc07", "", ""});
    share.set_on(true);
    ASSERT_TRUE(until([&] { return share.state() == ClassShare::State::Waiting; })) << share.text().toStdString();
    EXPECT_TRUE(share.text().contains(QString("127.0.0.1:%1").arg(lab_port))) << share.text().toStdString();
  }
  // A setting other users may write is no lab's word.
  fs::permissions(lab, fs::perms(0666));
  ClassShare share;
  share.set_on(true);
  // The first sharer's choice is still remembered, yet the sharing fails: a lab setting that is
  // refused does not fall back to the user's.
  ASSERT_TRUE(until([&] { return share.state() == ClassShare::State::Failed; })) << share.text().toStdString();
  EXPECT_TRUE(share.text().contains("may be written by other users")) << share.text().toStdString();
}

TEST_F(ClassShareTest, TheDialogShowsWhatTheLabGivesAndRefusesWhatCannotBeUsed) {
  share::ClassSetting lab;
  lab.broker = share::parse_broker("teacher-pc:1884");
  lab.class_name = "physics";
  // The user's "mine" stands in both fields the lab also sets; the lab's values must be the ones
  // shown, and read-only.
  ShareDialog dialog({"mine", "mine", "", "", ""}, lab);
  EXPECT_TRUE(dialog.field(0)->isReadOnly());
  EXPECT_EQ(dialog.field(0)->text(), "teacher-pc:1884");
  EXPECT_TRUE(dialog.field(1)->isReadOnly());
  EXPECT_FALSE(dialog.field(2)->isReadOnly());
  // The lab's keys are not the user's choice.
  EXPECT_EQ(dialog.choice().broker, QString());
  EXPECT_EQ(dialog.choice().class_name, QString());

  const fs::path open_password = own_ / "open.password";
  write_file(open_password, "secret\n", fs::perms(0666));
  struct Case {
    const char* name;
    QString password_file;
    const char* says;
  } cases[] = {
      {"pc 7", "", "the PC's name"},
      {"pc07", QString::fromStdString(open_password.string()), "may be written by other users"},
      {"pc07", QString::fromStdString((own_ / "none").string()), "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    dialog.field(2)->setText(c.name);
    dialog.field(3)->setText(c.password_file);
    dialog.problem()->clear();
    // The dialog is used again for each case, so the result and the message are reset; otherwise a
    // leftover from one case could pass for the next.
    dialog.setResult(QDialog::Rejected);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.problem()->text().contains(c.says)) << dialog.problem()->text().toStdString();
  }
  // The same file passes once only its owner may write it. The name field still holds "pc07" from
  // the last case, so nothing else stands in the way.
  fs::permissions(open_password, fs::perms(0600));
  dialog.field(3)->setText(QString::fromStdString(open_password.string()));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.problem()->text().toStdString();

  // With no lab's broker, one is needed.
  ShareDialog alone({}, {});
  alone.accept();
  EXPECT_EQ(alone.result(), QDialog::Rejected);
  EXPECT_TRUE(alone.problem()->text().contains("the broker")) << alone.problem()->text().toStdString();
}

// Clicks the switch twice: without a broker it opens a dialog, whose cancelling must leave both
// the box and the sharer off; with one chosen it turns on directly.
TEST_F(ClassShareTest, TheSwitchAsksWhereFirstAndStaysOffWhenThatIsCancelled) {
  ClassShare share;
  ShareSwitch toggle(share);
  EXPECT_FALSE(toggle.box()->isChecked());
  EXPECT_EQ(toggle.state()->text(), "not shared");
  bool asked = false;
  // Queued before the click, because click() does not return while the modal dialog is open; the
  // dialog's own event loop runs this and closes it.
  QTimer::singleShot(0, [&] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      asked = true;
      dialog->reject();
    }
  });
  toggle.box()->click();
  // Stays false if no dialog came up, so a switch that silently did nothing fails here.
  EXPECT_TRUE(asked);
  EXPECT_FALSE(toggle.box()->isChecked());
  EXPECT_FALSE(share.on());

  share.set_choice({"127.0.0.1:" + QString::number(closed_port()), "phys", "pc07", "", ""});
  // No timer is queued this time: a dialog opened here would have nothing to close it and would
  // hang the test.
  toggle.box()->click();
  EXPECT_TRUE(share.on());
  ASSERT_TRUE(until([&] { return toggle.state()->text().startsWith("waiting for the broker"); }))
      << toggle.state()->text().toStdString();
}

}  // namespace
}  // namespace korva::recorder
