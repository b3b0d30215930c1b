#include "korva/labs/lab_test.h"

#include <QProcess>
#include <QTest>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "korva/labs/korva.h"
#include "korva/testing/environment.h"

namespace korva::testing {

namespace fs = std::filesystem;

void LabTest::SetUp() {
  korva::testing::isolate();
  korva::testing::register_control();
  board_.emplace(sim::Board::attach(static_cast<std::uint16_t>(labs::kLptAddress)));
  board_->reset();
}

void LabTest::TearDown() {
  for (const auto& box : boxes_->seen())
    ADD_FAILURE() << (box.unhandled_error ? "unhandled error box: " : "box shown: ")
                  << box.caption.toStdString() << ": " << box.text.toStdString();
}

void LabTest::click(forms::CommandButton& button) {
  QTest::mouseClick(button.widget(), Qt::LeftButton);
}

LabTest::Ending LabTest::take_boxes() {
  Ending ending{boxes_->seen(), boxes_->exit_status()};
  boxes_.reset();
  boxes_.emplace();
  return ending;
}

void register_control_without_driver() {
  korva::testing::isolate();
  const fs::path folder = korva::testing::make_temp_folder("control-without-driver");
  const fs::path copy = folder / "libKorvalab.so";
  fs::copy_file(KORVA_CONTROL_WITHOUT_DRIVER, copy, fs::copy_options::overwrite_existing);
  korva::testing::register_control(copy);
}

ProgramRun run_program(const fs::path& program, const QStringList& extra, rlim_t file_size_limit) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("KORVA_TEST_ANSWER_BOXES", "1");
  // The hooks come into the program with LD_PRELOAD, before its own libraries; under
  // AddressSanitizer that is allowed only when its order check is off.
  env.insert("LD_PRELOAD", KORVA_PROGRAM_HOOKS);
  const QString asan = env.value("ASAN_OPTIONS");
  env.insert("ASAN_OPTIONS", (asan.isEmpty() ? QString() : asan + ":") + "verify_asan_link_order=0");
  // The child finds its libraries through their RUNPATHs only.
  env.remove("LD_LIBRARY_PATH");
  for (const QString& pair : extra) {
    const qsizetype eq = pair.indexOf(u'=');
    env.insert(pair.left(eq), pair.mid(eq + 1));
  }
  QProcess process;
  process.setProcessEnvironment(env);
  process.setChildProcessModifier([file_size_limit] {
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{file_size_limit, file_size_limit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  process.start(QString::fromStdString(program.string()), {});
  ProgramRun run;
  if (!process.waitForStarted() || !process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    run.crashed = true;
    return run;
  }
  run.crashed = process.exitStatus() != QProcess::NormalExit;
  run.exit_status = process.exitCode();
  run.standard_error = QString::fromLocal8Bit(process.readAllStandardError());
  return run;
}

}  // namespace korva::testing
