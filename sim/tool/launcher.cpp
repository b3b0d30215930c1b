// korvasim run: a program on the virtual board with the board control of
// korvasim's own tree and, if asked, the board's panel and a trace of the bus lines.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "command_line.h"
#include "korva/automation/registry.h"
#include "korva/tools/child_process.h"
#include "korva/sim/vcd_trace.h"

namespace fs = std::filesystem;

namespace korvasim {

namespace {

// The virtual board's libio.so: in the build tree it sits in io/ beside
// korvasim; installed, korvasim is in bin/ and the library in
// lib/korvalab/sim/ (KORVASIM_IO_FROM_BIN, relative to bin/).
std::optional<fs::path> virtual_io_dir(const fs::path& exe_dir) {
  for (const fs::path& dir : {exe_dir / "io", exe_dir / KORVASIM_IO_FROM_BIN}) {
    std::error_code ec;
    if (fs::is_regular_file(dir / "libio.so", ec)) return fs::weakly_canonical(dir, ec);
  }
  return std::nullopt;
}

// The board control's records of korvasim's own tree: share/korvalab/ of the
// build tree (beside sim/) or of the installed package (KORVASIM_RECORDS_FROM_BIN,
// relative to bin/). The programs korvasim runs read them before the user's own,
// so that they use this tree's control and driver whatever the user registered,
// and nobody needs to register anything first.
std::optional<fs::path> tree_records(const fs::path& exe_dir) {
  for (const fs::path& dir : {exe_dir / "../share/korvalab", exe_dir / KORVASIM_RECORDS_FROM_BIN}) {
    std::error_code ec;
    if (fs::is_directory(dir / "ProgID", ec)) return fs::weakly_canonical(dir, ec);
  }
  return std::nullopt;
}

// The board's panel beside the program (run --panel), started first so that it
// shows the board as the program finds it; what it says goes to stderr, since
// stdout belongs to the program. 0 when it could not be started: the program
// runs anyway. It starts with the signal mask korvasim had before it blocked the
// signals it waits for (`mask`), so that the SIGTERM that closes it reaches it.
pid_t start_panel(const fs::path& exe_dir, std::uint16_t port, const sigset_t& mask) {
  const std::string panel = (exe_dir / "korvasim-panel").string();
  const std::string port_text = std::to_string(port);
  char* args[] = {const_cast<char*>(panel.c_str()), const_cast<char*>("--port"), const_cast<char*>(port_text.c_str()),
                  nullptr};
  pid_t pid = 0;
  const int spawned = korva::tools::start_child(args, mask, true, pid);
  if (spawned != 0) {
    std::fprintf(stderr, "korvasim: cannot run the panel %s: %s; the program runs without it\n", panel.c_str(),
                 std::strerror(spawned));
    return 0;
  }
  return pid;
}

// The Python module of korvasim's own tree, so that a script run on the virtual
// board imports the module built or installed with it: build tree, python/
// beside sim/; installed, KORVASIM_PYTHON_FROM_BIN (relative to bin/). The
// distribution's own module folder is on every python3's path already, and
// putting it first would also put every other module there before the
// interpreter's own.
void put_python_module_first(const fs::path& exe_dir) {
  for (const fs::path& dir : {exe_dir / "../python", exe_dir / KORVASIM_PYTHON_FROM_BIN}) {
    std::error_code ec;
    if (!fs::is_regular_file(dir / "korvalab" / "__init__.py", ec)) continue;
    const fs::path folder = fs::weakly_canonical(dir, ec);
    if (ec || folder == "/usr/lib/python3/dist-packages") return;
    std::string path = folder.string();
    if (const char* old = std::getenv("PYTHONPATH"); old && *old) path += std::string(":") + old;
    setenv("PYTHONPATH", path.c_str(), 1);
    return;
  }
}

// A program named without a folder that the command path does not find but that
// is a lab program of korvasim's own tree (lab programs are not on the command
// path): what opens it on the virtual board, korvalab --virtual NAME.
std::string lab_program_hint(const fs::path& exe_dir, const std::string& name, int error) {
  if (error != ENOENT || name.find('/') != std::string::npos) return {};
  std::error_code ec;
  if (fs::is_regular_file(exe_dir / KORVASIM_LABS_FROM_BIN / name, ec))
    return "; " + name + " is a lab program: korvalab --virtual " + name + " opens it on the virtual board";
  if (fs::is_regular_file(exe_dir / "../labs" / name / name, ec))
    return "; " + name + " is a lab program: " + (exe_dir / "../tools/korvalab").lexically_normal().string() +
           " --virtual " + name + " opens it on the virtual board";
  return {};
}

// With a trace or a panel, korvasim stays to see the program end, so that it can
// say when no program touched the port and close the panel the program came with.
// It passes on what the program's exit says (its status, or the signal that ended
// it), and a signal another process sends korvasim; a signal from the terminal
// reaches the program by itself. A trace that the program could not write (a
// full disk) is said, and a program that succeeded then ends with status 1: its
// trace is lost or incomplete.
int run_and_wait(std::vector<char*>& args, const std::string& trace, const fs::path& exe_dir,
                 std::optional<std::uint16_t> panel_port) {
  sigset_t handled, old_mask;
  sigemptyset(&handled);
  for (int sig : {SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&handled, sig);
  sigprocmask(SIG_BLOCK, &handled, &old_mask);
  std::signal(SIGCHLD, SIG_DFL);  // an ignored SIGCHLD would leave nothing to wait for
  pid_t panel = panel_port ? start_panel(exe_dir, *panel_port, old_mask) : 0;
  // The program that takes the trace tells a failure to write it through this pipe.
  int failures[2] = {-1, -1};
  if (!trace.empty()) {
    if (pipe2(failures, O_CLOEXEC) != 0) {
      std::fprintf(stderr, "korvasim: cannot watch the trace %s: %s\n", trace.c_str(), std::strerror(errno));
      return 1;
    }
    fcntl(failures[1], F_SETFD, 0);
    setenv("KORVASIM_TRACE_FAILURES", std::to_string(failures[1]).c_str(), 1);
  }
  pid_t pid = 0;
  const int spawned = korva::tools::start_child(args.data(), old_mask, false, pid);
  if (failures[1] >= 0) close(failures[1]);
  if (spawned != 0) {
    std::fprintf(stderr, "korvasim: cannot run %s: %s%s\n", args[0], std::strerror(spawned),
                 lab_program_hint(exe_dir, args[0], spawned).c_str());
    return 127;
  }
  int status = 0;
  for (;;) {
    siginfo_t info{};
    if (sigwaitinfo(&handled, &info) < 0) continue;
    if (info.si_signo != SIGCHLD) {
      if (info.si_code == SI_USER || info.si_code == SI_QUEUE) kill(pid, info.si_signo);
      continue;
    }
    if (panel > 0 && waitpid(panel, nullptr, WNOHANG) == panel) panel = 0;  // closed by its user
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      std::fprintf(stderr, "korvasim: lost sight of %s: %s\n", args[0], std::strerror(errno));
      return 1;
    }
  }
  if (panel > 0) {
    kill(panel, SIGTERM);
    waitpid(panel, nullptr, 0);
  }
  // Whatever the program, or one it left running, has told by now.
  std::string failure;
  if (failures[0] >= 0) {
    fcntl(failures[0], F_SETFL, O_NONBLOCK);
    char buffer[256];
    for (ssize_t n; (n = read(failures[0], buffer, sizeof buffer)) > 0;) failure.append(buffer, static_cast<std::size_t>(n));
    close(failures[0]);
  }
  std::error_code ec;
  if (!failure.empty()) {
    std::fprintf(stderr, "korvasim: the trace %s could not be written (%s): it is incomplete\n", trace.c_str(),
                 failure.c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 1;
  } else if (!trace.empty() && WIFEXITED(status) && fs::file_size(trace, ec) == 0 && !ec) {
    // (A program ended by a signal may have been ended by its trace: SIGXFSZ.)
    std::fprintf(stderr, "korvasim: no port access: the trace %s is empty\n", trace.c_str());
  }
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    std::signal(sig, SIG_DFL);
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    raise(sig);
    return 128 + sig;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int cmd_run(const Options& o) {
  expect_words(o, 1, "run [--port ADDR] [--panel] [--trace FILE.vcd] -- PROGRAM [ARGS...]");
  no_wave_options(o);
  if (!o.dashdash || o.program.empty())
    usage_error("usage: korvasim run [--port ADDR] [--panel] [--trace FILE.vcd] -- PROGRAM [ARGS...]");
  const fs::path exe_dir = executable_dir();
  const auto io_dir = virtual_io_dir(exe_dir);
  if (!io_dir) {
    std::fprintf(stderr,
                 "korvasim: the virtual board's libio.so is missing (looked in %s and %s); reinstall Korvalab\n",
                 (exe_dir / "io").c_str(), (exe_dir / KORVASIM_IO_FROM_BIN).c_str());
    return 1;
  }
  std::string trace;
  if (o.trace) {
    // Made here, empty, so that a file that cannot be written is reported before
    // the program starts; the first program that touches the port fills it. A
    // symbolic link, a folder, a device or a pipe is refused (open_trace_file).
    try {
      const int fd = korva::sim::open_trace_file(*o.trace);
      const int error = ftruncate(fd, 0) == 0 ? 0 : errno;
      close(fd);
      if (error != 0) throw std::system_error(error, std::generic_category());
    } catch (const korva::sim::TraceRefused& e) {
      std::fprintf(stderr, "korvasim: %s\n", e.what());
      return kUsageError;
    } catch (const std::system_error& e) {
      std::fprintf(stderr, "korvasim: cannot write the trace %s: %s\n", o.trace->c_str(),
                   std::strerror(e.code().value()));
      return kUsageError;
    }
    std::error_code ec;
    trace = fs::absolute(*o.trace, ec).string();
    setenv("KORVASIM_TRACE", trace.c_str(), 1);
  } else {
    unsetenv("KORVASIM_TRACE");
  }
  const auto records = tree_records(exe_dir);
  if (!records) {
    std::fprintf(stderr,
                 "korvasim: the board control's records are missing (looked in %s and %s); rebuild or reinstall "
                 "Korvalab\n",
                 (exe_dir / "../share/korvalab").lexically_normal().c_str(),
                 (exe_dir / KORVASIM_RECORDS_FROM_BIN).lexically_normal().c_str());
    return 1;
  }
  setenv(korva::automation::kLauncherRecordsVariable, records->c_str(), 1);
  // What the programs that choose their board themselves (korvactl, Python) take.
  setenv("KORVALAB_BOARD", "virtual", 1);

  std::string path = io_dir->string();
  if (const char* old = std::getenv("LD_LIBRARY_PATH"); old && *old) path += std::string(":") + old;
  setenv("LD_LIBRARY_PATH", path.c_str(), 1);
  setenv("KORVASIM_PORT", std::to_string(o.port).c_str(), 1);
  put_python_module_first(exe_dir);

  std::vector<char*> args;
  for (const std::string& a : o.program) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  if (!trace.empty() || o.panel)
    return run_and_wait(args, trace, exe_dir, o.panel ? std::optional(o.port) : std::nullopt);
  execvp(args[0], args.data());
  const int error = errno;
  std::fprintf(stderr, "korvasim: cannot run %s: %s%s\n", args[0], std::strerror(error),
               lab_program_hint(exe_dir, args[0], error).c_str());
  return 127;
}

}  // namespace korvasim
