// The console echo in a terminal window of the component's own. The terminal program runs one
// fixed shell script, compiled in here, and gives it the document's file and the prompt as
// arguments: nothing from a document or a property ever reaches a command line. The script
// and the component speak through two FIFOs in a folder of the component's own, which only
// the user can enter:
//   started  the script writes one byte once it holds the document, and keeps the FIFO open
//            until it ends. Its end of file ends the wait, however the terminal runs the
//            command: some hand it to a server process and return at once.
//   host     the component holds it open for the whole echo, with one line in it. The script
//            reads that line first: its end of file instead says the host is gone. Then the
//            script watches the FIFO: when it closes (the echo is over, or the host was
//            killed) the script ends, and with it the window.
// The folder is made, before anything goes into it, by a sweeper: a shell of the component's
// own that then waits until the host's end of a pipe closes, at the echo's end or at the
// host's death, whatever moment that comes at, and removes the folder. The script removes it
// too on every way out.
#include "trace/console_window_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "trace/descriptor_posix.h"
#include "trace/terminal_programs_posix.h"

extern char** environ;

namespace orvane {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// $1 the document's file, $2 the prompt, $3 the FIFO started, $4 the FIFO host. Opening the
// host's FIFO for reading waits for a writer, for good once the host is gone, so a helper
// opens it for a moment after a second: the open then goes through, to an end of file. The
// FIFO started is opened for reading and writing, which never waits. The watcher hangs up
// the script's process group once the host's end closes. A hang-up (the window closed, the
// host gone), Ctrl+C and a termination end the script through its exit, which removes the
// folder. Ctrl+Z would stop the script and hold the host's call, so it is ignored.
constexpr char kWindowScript[] = R"(PATH=/usr/bin:/bin
document=$1 started=$3 host=$4 watcher= opener=
leave() {
  kill $watcher $opener 2>/dev/null
  rm -f "$document" "$started" "$host"
  rmdir "${document%/*}" 2>/dev/null
}
trap leave EXIT
trap 'exit 1' HUP INT TERM
trap '' TSTP
(sleep 1; : 6<>"$host") 2>/dev/null &
opener=$!
exec 4<"$host" || exit 1
read -r alive <&4 || exit 1
exec 3<>"$started" 5<"$document" || exit 1
(exec 3>&- 5<&-; read -r gone <&4; kill -HUP 0) &
watcher=$!
exec 4<&-
printf '\033]0;%s\007' 'Эмулятор ККТ'
printf s >&3
cat <&5
exec 5<&-
printf '%s' "$2"
read -r line
)";

// $1 the folder to make the echo's folder in. The sweeper says the name of the folder it made
// on its standard output, then reads its standard input until the host's end closes (a host
// that ended well has removed the folder itself by then). Signals meant for the host's
// terminal or group do not end it before its work is done, nor does a host that died before
// it read the name (SIGPIPE).
constexpr char kSweeperScript[] = R"(PATH=/usr/bin:/bin
trap '' HUP INT PIPE
folder=$(mktemp -d "$1/orvane-echo-XXXXXX") || exit 1
printf '%s\n' "$folder"
exec >&-
while read -r line; do :; done
[ -d "$folder" ] || exit 0
rm -f "$folder/document" "$folder/started" "$folder/host"
rmdir "$folder"
)";
constexpr char kShell[] = "/bin/sh";
constexpr char kSweeperPath[] = "PATH=/usr/bin:/bin";

// The window shows UTF-8. A terminal started under another locale (or none, which is C)
// shows Cyrillic as blanks or as other letters, so its window runs under this one instead.
constexpr char kUtf8Locale[] = "LC_ALL=C.UTF-8";

// How long a terminal has to show the window's command, and to go once it has ended. A
// terminal that ended well may have handed the command to a server process, whose script
// announces itself within kAnnounceTime of that; one that ran nothing is given up on then.
constexpr milliseconds kStartTime{5000};
constexpr milliseconds kAnnounceTime{500};
constexpr milliseconds kCloseTime{2000};
constexpr int kPollMilliseconds = 50;
constexpr size_t kReadBufferSize = 16;
// The line the script reads from the host's FIFO while the host holds it.
constexpr std::string_view kHostAlive = "\n";

bool NamesUtf8(const char* locale) {
  for (const char* at = locale; *at; ++at) {
    if (strncasecmp(at, "utf-8", 5) == 0 || strncasecmp(at, "utf8", 4) == 0) return true;
  }
  return false;
}

// The host's environment, with kUtf8Locale in place of a locale that is not UTF-8 and path
// (PATH=...) in place of the host's PATH.
std::vector<char*> WindowEnvironment(std::string& path) {
  const char* locale = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    locale = std::getenv(variable);
    if (locale && *locale) break;
  }
  const bool keep = locale && *locale && NamesUtf8(locale);
  std::vector<char*> environment;
  for (char** entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, "PATH=", 5) == 0) continue;
    if (keep || std::strncmp(*entry, "LC_ALL=", 7) != 0) environment.push_back(*entry);
  }
  if (!keep) environment.push_back(const_cast<char*>(kUtf8Locale));
  environment.push_back(&path[0]);
  environment.push_back(nullptr);
  return environment;
}

// A process that the echo started, the terminal or the sweeper, which is the component's
// child until it is reaped; it leads a process group of its own. The host may ignore SIGCHLD
// (children then reap themselves) or reap every child in a handler of its own, so a child
// that waitpid no longer knows counts as gone.
class StartedProcess {
 public:
  void Started(pid_t pid) { pid_ = pid; }

  // True once the terminal has ended; failed then says whether it ended in failure.
  bool Ended(bool& failed) {
    int status = 0;
    if (!Reaped(status)) return false;
    failed = !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return true;
  }

  // Waits up to allowed for the process to go, then kills it with its process group, so
  // that no child of a terminal given up on stays running: it never stays a zombie either.
  // (Until it is reaped, its process id, and so its group's, is no one else's.)
  void End(milliseconds allowed) {
    if (pid_ < 0) return;
    const auto deadline = Clock::now() + allowed;
    int status = 0;
    while (!Reaped(status)) {
      if (Clock::now() >= deadline) {
        if (kill(-pid_, SIGKILL) != 0) kill(pid_, SIGKILL);
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        return;
      }
      poll(nullptr, 0, kPollMilliseconds);
    }
  }

 private:
  // True once the terminal has been reaped. Its status when it is reaped here and now; 0, a
  // success, when it was reaped before, by this or by the host: nothing more to tell.
  bool Reaped(int& status) {
    status = 0;
    if (reaped_) return true;
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == 0 || (ended < 0 && errno == EINTR)) return false;
    reaped_ = true;
    if (ended < 0) status = 0;
    return true;
  }

  pid_t pid_ = -1;
  bool reaped_ = false;
};

// What the terminal and the sweeper start with: no signal blocked and every signal at its
// default, whatever the host set (an ignored SIGINT would survive into the window); a process
// group of its own, so that the host's group signals reach neither; the standard descriptors
// on /dev/null, or input and output on the descriptors given (above 2), and every other
// descriptor closed, since the host may hold some without close-on-exec.
class SpawnSettings {
 public:
  explicit SpawnSettings(int input = -1, int output = -1) {
    ready_ = posix_spawnattr_init(&attributes_) == 0;
    ready_ = posix_spawn_file_actions_init(&actions_) == 0 && ready_;
    if (!ready_) return;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // Old glibc fails the spawn on a signal whose action cannot be set.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    ready_ = posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
             posix_spawnattr_setsigdefault(&attributes_, &all) == 0 &&
             posix_spawnattr_setpgroup(&attributes_, 0) == 0 &&
             posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK |
                                                        POSIX_SPAWN_SETSIGDEF |
                                                        POSIX_SPAWN_SETPGROUP) == 0 &&
             StandardOn(input, output) && CloseTheRest();
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  // The new process, or -1.
  pid_t Spawn(const std::string& path, const std::vector<const char*>& arguments,
              const std::vector<char*>& environment) const {
    if (!ready_) return -1;
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, path.c_str(), &actions_, &attributes_,
                                   const_cast<char* const*>(arguments.data()),
                                   environment.data());
    return failed ? -1 : pid;
  }

 private:
  bool StandardOn(int input, int output) {
    const bool inputSet =
        input >= 0
            ? posix_spawn_file_actions_adddup2(&actions_, input, STDIN_FILENO) == 0
            : posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY,
                                               0) == 0;
    const bool outputSet =
        output >= 0
            ? posix_spawn_file_actions_adddup2(&actions_, output, STDOUT_FILENO) == 0
            : posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY,
                                               0) == 0;
    return inputSet && outputSet &&
           posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0) ==
               0;
  }

  // The descriptors open now, from /proc; without that list the terminal is not started.
  // One above the process's limit on descriptors (as a debugger such as Valgrind keeps its
  // own) cannot be named to posix_spawn and is left to its owner.
  bool CloseTheRest() {
    DIR* listing = opendir("/proc/self/fd");
    if (!listing) return false;
    bool added = true;
    while (const dirent* entry = readdir(listing)) {
      char* end = nullptr;
      const long descriptor = std::strtol(entry->d_name, &end, 10);
      if (*end != '\0' || end == entry->d_name || descriptor <= STDERR_FILENO) continue;
      if (descriptor == dirfd(listing)) continue;
      const int refused =
          posix_spawn_file_actions_addclose(&actions_, static_cast<int>(descriptor));
      added = added && (refused == 0 || refused == EBADF);
    }
    closedir(listing);
    return added;
  }

  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
  bool ready_ = false;
};

// A pipe whose two ends are above the standard descriptors (a host may have closed those),
// both closed on exec; false if none could be made.
bool MakePipe(int ends[2]) {
  int made[2];
  if (pipe2(made, O_CLOEXEC) != 0) return false;
  for (int end = 0; end < 2; ++end) {
    ends[end] = made[end] > STDERR_FILENO ? made[end] : fcntl(made[end], F_DUPFD_CLOEXEC, 3);
    if (ends[end] != made[end]) close(made[end]);
  }
  if (ends[0] >= 0 && ends[1] >= 0) return true;
  for (int end = 0; end < 2; ++end) {
    if (ends[end] >= 0) close(ends[end]);
  }
  return false;
}

// Reads one line from the descriptor within allowed; false if none came whole.
bool ReadLine(int descriptor, milliseconds allowed, std::string& line) {
  const auto deadline = Clock::now() + allowed;
  char buffer[256];
  while (line.empty() || line.back() != '\n') {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    pollfd ready{descriptor, POLLIN, 0};
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) == 0) return false;
    const ssize_t count = read(descriptor, buffer, sizeof buffer);
    if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) return false;
    if (count > 0) line.append(buffer, static_cast<size_t>(count));
  }
  line.pop_back();
  return true;
}

// The folder with the document and the two FIFOs, and the component's ends of those. It is
// removed before the FIFOs close: a command that a terminal starts late then finds nothing
// to open and ends at once.
class WindowChannel {
 public:
  WindowChannel() = default;
  WindowChannel(const WindowChannel&) = delete;
  WindowChannel& operator=(const WindowChannel&) = delete;
  ~WindowChannel() {
    RemoveDocument();
    for (const std::string* fifo : {&started_, &host_}) {
      if (!fifo->empty()) unlink(fifo->c_str());
    }
    if (!folder_.empty()) rmdir(folder_.c_str());
    for (int end : {startedEnd_, hostEnd_, sweeperEnd_}) {
      if (end >= 0) close(end);
    }
    sweeper_.End(kCloseTime);
  }

  // The folder in TMPDIR or /tmp, made by the sweeper with mktemp: a new name, for the user
  // alone.
  bool Open(std::string_view text) {
    const char* temporary = std::getenv("TMPDIR");
    const std::string inside = temporary && *temporary == '/' ? temporary : "/tmp";
    if (!StartSweeper(inside)) return false;
    const std::string& folder = folder_;
    if (!WriteDocument(folder + "/document", text)) return false;
    if (!MakeFifo(folder + "/started", started_) || !MakeFifo(folder + "/host", host_)) {
      return false;
    }
    // The reading end opens without waiting for a writer. Linux lets a FIFO open for reading
    // and writing at once, so the host end is held without waiting for the script either.
    startedEnd_ = open(started_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    hostEnd_ = open(host_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    return startedEnd_ >= 0 && hostEnd_ >= 0 && WriteAll(hostEnd_, kHostAlive);
  }

  void RemoveDocument() {
    if (!document_.empty()) unlink(document_.c_str());
    document_.clear();
  }

  // The script's arguments after its name: $1 to $4.
  std::vector<const char*> Arguments(const std::string& prompt) const {
    return {document_.c_str(), prompt.c_str(), started_.c_str(), host_.c_str()};
  }

  int startedEnd() const { return startedEnd_; }

 private:
  bool WriteDocument(const std::string& path, std::string_view text) {
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (file < 0) return false;
    document_ = path;
    const bool written = WriteAllSignalsHeld(file, text);
    return close(file) == 0 && written;
  }

  // Starts the sweeper, which holds the read end of a pipe whose write end the host keeps,
  // and takes the name of the folder that it made inside the folder given.
  bool StartSweeper(const std::string& inside) {
    int toSweeper[2];
    int fromSweeper[2];
    if (!MakePipe(toSweeper)) return false;
    sweeperEnd_ = toSweeper[1];
    if (!MakePipe(fromSweeper)) {
      close(toSweeper[0]);
      return false;
    }
    const std::vector<const char*> arguments = {kShell, "-c", kSweeperScript, "sh",
                                                inside.c_str(), nullptr};
    const std::vector<char*> environment = {const_cast<char*>(kSweeperPath),
                                            const_cast<char*>(kUtf8Locale), nullptr};
    const pid_t pid =
        SpawnSettings(toSweeper[0], fromSweeper[1]).Spawn(kShell, arguments, environment);
    close(toSweeper[0]);
    close(fromSweeper[1]);
    if (pid > 0) sweeper_.Started(pid);
    std::string folder;
    const bool named = pid > 0 && ReadLine(fromSweeper[0], kStartTime, folder);
    close(fromSweeper[0]);
    // What the sweeper made, and nothing else, is what the echo writes in and removes.
    const std::string prefix = inside + "/orvane-echo-";
    if (!named || folder.compare(0, prefix.size(), prefix) != 0 ||
        folder.find('/', prefix.size()) != std::string::npos) {
      return false;
    }
    folder_ = folder;
    return true;
  }

  static bool MakeFifo(const std::string& path, std::string& made) {
    if (mkfifo(path.c_str(), S_IRUSR | S_IWUSR) != 0) return false;
    made = path;
    return true;
  }

  std::string folder_;
  std::string document_;
  std::string started_;
  std::string host_;
  int startedEnd_ = -1;
  int hostEnd_ = -1;
  int sweeperEnd_ = -1;
  StartedProcess sweeper_;
};

// The first of the terminal programs that starts, running the window's script.
pid_t StartTerminal(const std::vector<FoundTerminal>& terminals, const WindowChannel& channel,
                    std::string_view prompt, const std::string& search) {
  const SpawnSettings settings;
  const std::string promptArgument(prompt);
  std::string path = "PATH=" + search;
  const std::vector<char*> environment = WindowEnvironment(path);
  for (const FoundTerminal& terminal : terminals) {
    std::vector<const char*> arguments = {terminal.path.c_str()};
    if (terminal.runOption) arguments.push_back(terminal.runOption);
    for (const char* part : {"/bin/sh", "-c", kWindowScript, "sh"}) arguments.push_back(part);
    for (const char* argument : channel.Arguments(promptArgument)) arguments.push_back(argument);
    arguments.push_back(nullptr);
    const pid_t pid = settings.Spawn(terminal.path, arguments, environment);
    if (pid > 0) return pid;
  }
  return -1;
}

// True once the script has said it started; false when the terminal failed, the script
// ended first, no script announced itself within kAnnounceTime of the terminal's end, or
// kStartTime ran out. A terminal that someone else reaped (a host that ignores SIGCHLD)
// counts as one that ended well.
bool WaitForStart(int started, StartedProcess& terminal) {
  auto deadline = Clock::now() + kStartTime;
  bool ended = false;
  for (;;) {
    pollfd ready{started, POLLIN, 0};
    if (poll(&ready, 1, kPollMilliseconds) > 0) {
      char byte = 0;
      const ssize_t count = read(started, &byte, 1);
      if (count == 1) return true;
      if (count == 0) return false;
    }
    bool failed = false;
    if (!ended && terminal.Ended(failed)) {
      if (failed) return false;
      ended = true;
      deadline = std::min(deadline, Clock::now() + kAnnounceTime);
    }
    if (Clock::now() >= deadline) return false;
  }
}

// Until the script's end of the FIFO closes: Enter, the window closed, or Ctrl+C in it.
void WaitForEnd(int started) {
  char buffer[kReadBufferSize];
  for (;;) {
    pollfd ready{started, POLLIN, 0};
    if (poll(&ready, 1, -1) < 0 && errno != EINTR) return;
    const ssize_t count = read(started, buffer, sizeof buffer);
    if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) return;
  }
}

bool OnADesktop() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return true;
  }
  return false;
}

// Shows the text in a window and waits for its end; true if the window showed it. The
// channel is gone on return, so that a terminal still there has no command left to run.
bool ShowInWindow(std::string_view text, std::string_view prompt, StartedProcess& terminal) {
  const std::string search = ProgramSearchPath();
  const std::vector<FoundTerminal> terminals = FindTerminals(search);
  if (terminals.empty()) return false;
  WindowChannel channel;
  if (!channel.Open(text)) return false;
  const pid_t pid = StartTerminal(terminals, channel, prompt, search);
  if (pid < 0) return false;
  terminal.Started(pid);
  const bool shown = WaitForStart(channel.startedEnd(), terminal);
  // The window's script holds the document open by now; no one else is to read it.
  channel.RemoveDocument();
  if (shown) WaitForEnd(channel.startedEnd());
  return shown;
}

}  // namespace

bool EchoInTerminalWindow(std::string_view text, std::string_view prompt) {
  if (!OnADesktop()) return false;
  StartedProcess terminal;
  const bool shown = ShowInWindow(text, prompt, terminal);
  // A window whose command has ended closes by itself; one that never showed it goes now.
  terminal.End(shown ? kCloseTime : milliseconds{0});
  return shown;
}

}  // namespace orvane
