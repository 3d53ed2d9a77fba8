// The console echo in a terminal window of its own, for a host with no terminal on a desktop,
// seen through terminal programs of the test's own: one that hands the command on and returns
// at once (as some desktop terminals do), one that fails, one that never runs the command, and
// ones that only say how they were asked to run it. The window itself, with xterm on a
// display, is tested at the host's level.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <random>
#include <sstream>
#include <thread>

#include "child_process_posix.h"
#include "trace/trace.h"
#include "trace_fixture.h"

namespace orvane::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr auto kShowTime = 10s;
constexpr auto kStillWaiting = 300ms;
// From Enter to the call's return: the window's command is all that is waited for.
constexpr auto kReturnTime = 1500ms;
// No desktop, no terminal program, or one that fails: the call goes on at once.
constexpr std::chrono::milliseconds kAtOnce = 2s;
// A terminal that never runs the command is given a few seconds.
constexpr std::chrono::milliseconds kGivenUp = 8s;
constexpr std::string_view kTitle = "\x1b]0;Эмулятор ККТ\x07";
constexpr std::string_view kPrompt = "\nPress any key to continue....";

enum Outcome : int { kEchoed = 0, kNoEcho, kChildLeft, kFilesLeft, kNoSession };

// A terminal program that returns at once and starts the command a little later in the
// background, with the test's FIFO as its keyboard and a file as its screen. It first notes
// the signal mask and the ignored signals it was started with.
constexpr std::string_view kHandingOn = R"(#!/bin/sh
PATH=/usr/bin:/bin
grep -E '^Sig(Blk|Ign)' /proc/self/status >"$FAKE_SIGNALS"
shift
(sleep 0.2; exec "$@" <"$FAKE_INPUT" >"$FAKE_SCREEN" 2>&1) &
)";
// Notes its name and first argument, then fails.
constexpr std::string_view kNoting = R"(#!/bin/sh
printf '%s %s\n' "${0##*/}" "$1" >>"$FAKE_NOTES"
exit 1
)";
constexpr std::string_view kNeverRuns = "#!/bin/sh\nexec /bin/sleep 60\n";
// Starts children of its own, and never runs the command.
constexpr std::string_view kNeverRunsWithChildren =
    "#!/bin/sh\n/bin/sleep 60 &\n/bin/sleep 60 &\nexec /bin/sleep 60\n";
// Returns at once and runs the command after 0.3 s, with no keyboard: the window's read of a
// line ends at once.
constexpr std::string_view kSlowToStart = R"(#!/bin/sh
PATH=/usr/bin:/bin
shift
(sleep 0.3; exec "$@" </dev/null >/dev/null 2>&1) &
)";

// In milliseconds, so that a failure shows the times.
long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

void WriteProgram(const fs::path& path, std::string_view text) {
  WriteFileBytes(path, std::string(text));
  fs::permissions(path, fs::perms::owner_all);
}

// The host's display: the terminal programs here need none, but the echo looks for one.
constexpr const char* kDisplay = ":0";

// In the child: a host in a session of its own (so without a terminal) on the display given
// (none for null), whose PATH holds only the test's programs, with a temporary folder of its
// own. The outcome says whether the echo ran, and whether it left a child of the host's or
// anything in the temporary folder behind.
int EchoAsHost(const char* display, const fs::path& programs, const char* terminal,
               WideView document) {
  char temporary[] = "/tmp/orvane-host-XXXXXX";
  if (setsid() < 0 || !mkdtemp(temporary)) return kNoSession;
  setenv("TMPDIR", temporary, 1);
  unsetenv("WAYLAND_DISPLAY");
  if (display) {
    setenv("DISPLAY", display, 1);
  } else {
    unsetenv("DISPLAY");
  }
  setenv("PATH", programs.c_str(), 1);
  if (terminal) {
    setenv("TERMINAL", terminal, 1);
  } else {
    unsetenv("TERMINAL");
  }
  ConsoleHandles console;
  EchoToConsole(console, document);
  if (!(waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD)) return kChildLeft;
  if (rmdir(temporary) != 0) return kFilesLeft;
  return console.out ? kEchoed : kNoEcho;
}

// How a host may have set up SIGCHLD, which the echo's own child must not depend on.
void ReapEveryChild(int) {
  const int saved = errno;
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  errno = saved;
}

struct ChildSignal {
  const char* name;
  void (*handler)(int);
};
// Not constexpr: SIG_IGN is a cast from an integer.
const ChildSignal kChildSignals[] = {
    {"SIGCHLD at its default", SIG_DFL},
    {"SIGCHLD ignored", SIG_IGN},
    {"SIGCHLD reaping every child", ReapEveryChild},
};

// A host with signals blocked and ignored too: none of that may reach the window.
void SetHostSignals(void (*childHandler)(int)) {
  struct sigaction action {};
  action.sa_handler = childHandler;
  sigaction(SIGCHLD, &action, nullptr);
  signal(SIGINT, SIG_IGN);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGUSR1);
  sigprocmask(SIG_BLOCK, &blocked, nullptr);
}

// "blocked B, ignored I" for the signals 1 to 31 in the lines SigBlk and SigIgn of a process's
// status. The C library starts a program with its own two signals above those ignored.
std::string StandardSignals(const std::string& status) {
  std::istringstream lines(status);
  std::string name;
  std::string mask;
  std::ostringstream shown;
  while (lines >> name >> mask) {
    shown << (shown.tellp() ? ", " : "") << (name == "SigBlk:" ? "blocked " : "ignored ")
          << (std::stoull(mask, nullptr, 16) & 0x7fffffffull);
  }
  return shown.str();
}

TEST(ConsoleWindow, WaitsForTheCommandInTheWindowNotForTheTerminalProgram) {
  const WideView document = u"Чек\nИтого\x1b[2J\a";
  const std::string shown = "Чек\nИтого\u241b[2J\u2407";
  for (const ChildSignal& row : kChildSignals) {
    TempFolder folder;
    WriteProgram(folder / "handing-on", kHandingOn);
    const fs::path keyboard = folder / "keyboard";
    ASSERT_EQ(mkfifo(keyboard.c_str(), 0600), 0);
    // Held for reading and writing, so that the command's opening of it never waits.
    const int keys = open(keyboard.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(keys, 0);
    setenv("FAKE_INPUT", keyboard.c_str(), 1);
    setenv("FAKE_SCREEN", (folder / "screen").c_str(), 1);
    setenv("FAKE_SIGNALS", (folder / "signals").c_str(), 1);

    const pid_t host = StartChild([&] {
      SetHostSignals(row.handler);
      return EchoAsHost(kDisplay, folder.path(), (folder / "handing-on").c_str(), document);
    });
    ASSERT_GT(host, 0);
    const auto deadline = Clock::now() + kShowTime;
    while (FileBytes(folder / "screen").find(kPrompt) == std::string::npos &&
           Clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(FileBytes(folder / "screen"), std::string(kTitle) + shown + std::string(kPrompt))
        << row.name;
    EXPECT_EQ(waitpid(host, nullptr, WNOHANG), 0) << row.name << ": the call did not wait";
    std::this_thread::sleep_for(kStillWaiting);
    EXPECT_EQ(waitpid(host, nullptr, WNOHANG), 0) << row.name << ": the call did not wait";

    ASSERT_EQ(write(keys, "\n", 1), 1);
    const auto entered = Clock::now();
    EXPECT_EQ(WaitForChild(host, kShowTime), kEchoed) << row.name;
    EXPECT_LT(MillisecondsSince(entered), kReturnTime.count()) << row.name;
    EXPECT_EQ(StandardSignals(FileBytes(folder / "signals")), "blocked 0, ignored 0") << row.name;
    close(keys);
  }
}

// The processes whose environment or command line holds text.
std::vector<pid_t> ProcessesNaming(const std::string& text) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (std::stol(name) == getpid()) continue;
    for (const char* part : {"environ", "cmdline"}) {
      if (FileBytes(entry.path() / part).find(text) != std::string::npos) {
        found.push_back(static_cast<pid_t>(std::stol(name)));
        break;
      }
    }
  }
  return found;
}

// Processes naming text, once they have had up to allowed to end.
std::vector<pid_t> ProcessesLeft(const std::string& text, std::chrono::milliseconds allowed) {
  const auto deadline = Clock::now() + allowed;
  std::vector<pid_t> left = ProcessesNaming(text);
  while (!left.empty() && Clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
    left = ProcessesNaming(text);
  }
  return left;
}

// A terminal given up on is killed with its process group: children it started go too.
TEST(ConsoleWindow, ATerminalThatFailsOrNeverRunsTheCommandEndsTheCallWithNoEcho) {
  const struct {
    const char* name;
    std::string_view program;
    std::chrono::milliseconds allowed;
  } rows[] = {
      {"fails", kNoting, kAtOnce},
      {"never runs the command", kNeverRuns, kGivenUp},
      {"starts children and never runs the command", kNeverRunsWithChildren, kGivenUp},
  };
  for (const auto& row : rows) {
    TempFolder folder;
    WriteProgram(folder / "xterm", row.program);
    setenv("FAKE_NOTES", (folder / "notes").c_str(), 1);
    const auto started = Clock::now();
    EXPECT_EQ(RunInChild([&] { return EchoAsHost(kDisplay, folder.path(), nullptr, u"text"); },
                         row.allowed),
              kNoEcho)
        << row.name << " (" << kChildLeft << ": a child left, " << kFilesLeft << ": files)";
    EXPECT_LT(MillisecondsSince(started), row.allowed.count()) << row.name;
    // The folder of programs is in the terminal's PATH, and so in its children's.
    EXPECT_EQ(ProcessesLeft(folder.path().string(), 1s).size(), 0u) << row.name;
  }
}

// Hosts killed at random moments while their windows start, with documents of up to 16 MB:
// before the terminal starts, while the document is being written, or once the window runs.
// No echo folder and no process of theirs is left. (The sweeper's command line and the
// others' environment name the hosts' temporary folder.)
TEST(ConsoleWindow, HostsKilledWhileTheirWindowsStartLeaveNoFolderAndNoProcess) {
  constexpr int kHosts = 100;
  constexpr int kAtATime = 10;
  TempFolder folder;
  WriteProgram(folder / "xterm", kSlowToStart);
  const fs::path temporary = folder / "tmp";
  fs::create_directory(temporary);
  std::mt19937 random(7);
  int killed = 0;
  for (int first = 0; first < kHosts; first += kAtATime) {
    std::vector<std::pair<milliseconds, pid_t>> hosts;
    for (int host = 0; host < kAtATime; ++host) {
      const size_t letters = size_t{1} << (10 + random() % 14);  // 1 Ki to 8 Mi letters
      const pid_t pid = StartChild([&] {
        if (setsid() < 0) return int{kNoSession};
        setenv("TMPDIR", temporary.c_str(), 1);
        setenv("DISPLAY", kDisplay, 1);
        setenv("PATH", folder.path().c_str(), 1);
        unsetenv("TERMINAL");
        unsetenv("WAYLAND_DISPLAY");
        ConsoleHandles console;
        EchoToConsole(console, std::u16string(letters, u'Ж'));
        return int{kEchoed};
      });
      ASSERT_GT(pid, 0);
      hosts.emplace_back(milliseconds(random() % 600), pid);
    }
    std::sort(hosts.begin(), hosts.end());
    const auto started = Clock::now();
    for (const auto& [at, pid] : hosts) {
      std::this_thread::sleep_until(started + at);
      killed += kill(pid, SIGKILL) == 0 && WaitForChild(pid, 5s) == 128 + SIGKILL;
    }
  }
  std::printf("%d hosts, %d of them killed before their echo ended\n", kHosts, killed);
  EXPECT_GT(killed, kHosts / 2);
  EXPECT_EQ(ProcessesLeft(temporary.string(), 5s).size(), 0u) << "processes left";
  std::vector<fs::path> left;
  const auto deadline = Clock::now() + 5s;
  do {
    left.clear();
    for (const auto& entry : fs::directory_iterator(temporary)) left.push_back(entry.path());
    if (!left.empty()) std::this_thread::sleep_for(50ms);
  } while (!left.empty() && Clock::now() < deadline);
  EXPECT_TRUE(left.empty()) << left.size() << " folders left, the first " << left.front();
}

// Past the host's file-size limit the document cannot be written: no terminal starts, no
// echo, nothing is left in the temporary folder, and the host goes on, where SIGXFSZ ended it.
TEST(ConsoleWindow, ADocumentPastTheFileSizeLimitGivesNoEchoAndLeavesNothing) {
  TempFolder folder;
  WriteProgram(folder / "xterm", kNoting);
  setenv("FAKE_NOTES", (folder / "notes").c_str(), 1);
  const std::u16string document(1 << 20, u'Ж');  // 2 MiB in UTF-8
  const std::optional<int> outcome = RunInChild(
      [&] {
        rlimit limited{};
        if (getrlimit(RLIMIT_FSIZE, &limited) != 0) return int{kNoSession};
        limited.rlim_cur = 1 << 20;
        if (setrlimit(RLIMIT_FSIZE, &limited) != 0) return int{kNoSession};
        return EchoAsHost(kDisplay, folder.path(), nullptr, document);
      },
      kAtOnce);
  EXPECT_EQ(outcome, kNoEcho) << "153: SIGXFSZ ended the host; " << kFilesLeft << ": files left";
  EXPECT_FALSE(fs::exists(folder / "notes")) << "a terminal was started";
}

TEST(ConsoleWindow, NoDesktopOrNoTerminalProgramMeansNoEchoAtOnce) {
  TempFolder folder;
  const std::string handingOn = (folder / "handing-on").string();
  WriteProgram(handingOn, kHandingOn);
  const struct {
    const char* name;
    const char* display;
    const char* path;
    const char* terminal;
  } rows[] = {
      {"no desktop", nullptr, folder.path().c_str(), handingOn.c_str()},
      {"no terminal program", kDisplay, "/nonexistent", nullptr},
      {"TERMINAL names no program", kDisplay, "/nonexistent", "/nonexistent/terminal"},
  };
  for (const auto& row : rows) {
    const auto started = Clock::now();
    const std::optional<int> outcome = RunInChild(
        [&] { return EchoAsHost(row.display, row.path, row.terminal, u"text"); }, kAtOnce);
    EXPECT_EQ(outcome, kNoEcho) << row.name;
    EXPECT_LT(MillisecondsSince(started), kAtOnce.count()) << row.name;
  }
}

// Only the first program found is started; each is told in its own way what to run.
TEST(ConsoleWindow, TriesTheTerminalProgramsInTheirOrderEachWithItsOwnRunOption) {
  const struct {
    std::vector<const char*> programs;
    const char* terminal;  // TERMINAL, a name in the folder, or null
    std::string started;
  } rows[] = {
      {{"xterm", "konsole", "x-terminal-emulator", "my-term"}, "my-term", "my-term -e"},
      {{"xterm", "gnome-terminal"}, "gnome-terminal", "gnome-terminal --"},
      {{"xterm", "konsole", "x-terminal-emulator"}, "absent", "x-terminal-emulator -e"},
      {{"xterm", "mate-terminal", "xdg-terminal-exec"}, nullptr, "xdg-terminal-exec /bin/sh"},
      {{"xterm", "konsole", "gnome-terminal"}, nullptr, "gnome-terminal --"},
      {{"xterm", "xfce4-terminal", "konsole"}, nullptr, "konsole -e"},
      {{"xterm", "fly-term", "xfce4-terminal"}, nullptr, "xfce4-terminal -x"},
      {{"xterm", "fly-term", "mate-terminal"}, nullptr, "mate-terminal -x"},
      {{"xterm", "fly-term"}, nullptr, "fly-term -e"},
      {{"xterm"}, nullptr, "xterm -e"},
  };
  for (const auto& row : rows) {
    TempFolder folder;
    std::ostringstream present;
    for (const char* program : row.programs) {
      WriteProgram(folder / program, kNoting);
      present << program << " ";
    }
    setenv("FAKE_NOTES", (folder / "notes").c_str(), 1);
    const std::string terminal = row.terminal ? (folder / row.terminal).string() : "";
    EXPECT_EQ(RunInChild(
                  [&] {
                    return EchoAsHost(kDisplay, folder.path(),
                                      row.terminal ? terminal.c_str() : nullptr, u"");
                  },
                  kAtOnce),
              kNoEcho)
        << present.str();
    EXPECT_EQ(FileBytes(folder / "notes"), row.started + "\n") << present.str();
  }
}

}  // namespace
}  // namespace orvane::testing
