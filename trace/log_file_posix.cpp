// The log append on Linux: the path in UTF-8, O_APPEND and, into a file, one write per record
// under the file's lock, which every writer takes for its record: the repair of a record that
// a full disk, the file-size limit or a killed writer left torn then happens while no one else
// can append, and never touches another writer's record.
// File offsets are 64-bit on 32-bit x86 too: a tester's log grows past 2 GiB.
#define _FILE_OFFSET_BITS 64

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "trace/descriptor_posix.h"
#include "trace/platform.h"
#include "trace/utf8_posix.h"

namespace orvane {
namespace {

// How long a write into a FIFO (or another stream) may go without storing a byte, or a
// writer wait for another's record (in a file: without the file growing), before the record
// is given up.
constexpr int64_t kStallMilliseconds = 1000;
// How often a writer looks again for the lock that another writer holds.
constexpr long kLockRetryMilliseconds = 1;

// 64 bits: a 32-bit count of milliseconds since boot overflows after 24 days.
int64_t MillisecondsNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The moment a stream's record is given up, moved on by each write that stores a byte.
class StallDeadline {
 public:
  StallDeadline() { Progressed(); }
  void Progressed() { at_ = MillisecondsNow() + kStallMilliseconds; }
  // Milliseconds until the deadline, 0 once it has passed.
  int Left() const {
    const int64_t left = at_ - MillisecondsNow();
    return left > 0 ? static_cast<int>(left) : 0;
  }

 private:
  int64_t at_;
};

// Every writer of a FIFO takes this lock for its whole record: a pipe keeps only writes of
// up to 4,096 bytes whole, and a larger record goes in as room appears, so without it two
// writers' records would mix. flock on a FIFO excludes the other writers of the same FIFO
// (its open descriptions share the inode). A writer that waits longer than the stall bound
// gives its record up; where the lock cannot be had at all (ENOLCK), the record goes alone.
bool LockTheStream(int file, const StallDeadline& deadline) {
  for (;;) {
    if (flock(file, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return true;
    if (deadline.Left() == 0) return false;
    const timespec pause{0, kLockRetryMilliseconds * 1000000};
    nanosleep(&pause, nullptr);
  }
}

// Waits until the stream takes bytes again or its reader has gone (the next write then
// fails); false once the deadline passed first.
bool WaitForRoom(int file, const StallDeadline& deadline) {
  for (;;) {
    pollfd room{file, POLLOUT, 0};
    const int ready = poll(&room, 1, deadline.Left());
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// The most a writer grows a FIFO's pipe to for a record: what a process may ask for without
// privilege by default (/proc/sys/fs/pipe-max-size).
constexpr size_t kLargestPipe = size_t{1} << 20;

enum class PipeRoom {
  kForTheWhole,  // one write takes the whole record
  kInPieces,     // a stream that is no pipe, or a record larger than the pipe can be made
  kNone,         // the reader took nothing for the stall bound
};

// A pipe holds its bytes in pages, its capacity's worth of slots: a record needs a slot for
// each page of it, and the bytes queued take at most one slot more than their own pages. A
// record that fits, in a pipe grown for it where it may be, waits for that much room and
// then goes in with one write: given up, it leaves nothing in the FIFO. A larger one goes in
// as room appears, and one given up part-way stays torn, with no line end after it, since a
// pipe can neither take bytes back nor show its last ones.
PipeRoom WaitForRoomForTheWhole(int file, size_t bytes, StallDeadline& deadline) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const auto pagesOf = [page](size_t count) { return (count + page - 1) / page; };
  int capacity = fcntl(file, F_GETPIPE_SZ);
  if (capacity < 0) return PipeRoom::kInPieces;
  const size_t needed = (pagesOf(bytes) + 1) * page;
  if (static_cast<size_t>(capacity) < needed && needed <= kLargestPipe) {
    const int grown = fcntl(file, F_SETPIPE_SZ, static_cast<int>(needed));
    if (grown > 0) capacity = grown;
  }
  if (static_cast<size_t>(capacity) < needed) return PipeRoom::kInPieces;
  int queued = -1;
  for (;;) {
    int now = 0;
    if (ioctl(file, FIONREAD, &now) != 0 || now < 0) return PipeRoom::kInPieces;
    const size_t used = pagesOf(static_cast<size_t>(now)) + 1;
    if (used + pagesOf(bytes) <= static_cast<size_t>(capacity) / page) {
      return PipeRoom::kForTheWhole;
    }
    // With no reader left the write fails at once (EPIPE).
    pollfd reader{file, POLLOUT, 0};
    if (poll(&reader, 1, 0) > 0 && (reader.revents & POLLERR)) return PipeRoom::kForTheWhole;
    if (queued >= 0 && now < queued) deadline.Progressed();
    queued = now;
    if (deadline.Left() == 0) return PipeRoom::kNone;
    const timespec pause{0, kLockRetryMilliseconds * 1000000};
    nanosleep(&pause, nullptr);
  }
}

// The descriptor stays non-blocking: a reader that has the FIFO open but does not read
// costs the record after the stall bound, never the call for good; one that reads at its
// own pace gets every byte, however long the record takes.
bool WriteToStream(int file, std::string_view bytes, WriteSignalsHeld& signals) {
  StallDeadline deadline;
  if (!LockTheStream(file, deadline)) return false;
  if (WaitForRoomForTheWhole(file, bytes.size(), deadline) == PipeRoom::kNone) return false;
  while (!bytes.empty()) {
    const ssize_t written = write(file, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      deadline.Progressed();
    } else if (written < 0 && errno == EAGAIN) {
      if (!WaitForRoom(file, deadline)) return false;
    } else if (written == 0 || errno != EINTR) {
      signals.Failed(errno);
      return false;
    }
  }
  return true;  // closing the descriptor releases the lock
}

// The size of the file, or -1 (ESPIPE for a stream). Seeking the end moves nothing that
// matters: every write of a descriptor opened with O_APPEND goes to the end. (fstat has a
// newer version than the library's glibc floor.)
off_t FileSize(int file) { return lseek(file, 0, SEEK_END); }

// How a writer came out of asking for a file's lock.
enum class FileLock {
  kHeld,     // this writer alone appends until the descriptor closes
  kBusy,     // another writer holds it
  kNone,     // the file system has no locks (ENOLCK): the record goes in unlocked
  kGivenUp,  // another writer held it, and the file did not grow, for the stall bound
};

FileLock TryToLock(int file) {
  for (;;) {
    if (flock(file, LOCK_EX | LOCK_NB) == 0) return FileLock::kHeld;
    if (errno != EINTR) return errno == EWOULDBLOCK ? FileLock::kBusy : FileLock::kNone;
  }
}

// A writer that holds the lock is writing its record, or repairing it: the others wait for
// as long as the file grows, and give their records up once it has not grown for the stall
// bound (its writer was stopped with the lock, or its disk hangs).
FileLock WaitForTheLock(int file, off_t size) {
  StallDeadline deadline;
  for (;;) {
    const timespec pause{0, kLockRetryMilliseconds * 1000000};
    nanosleep(&pause, nullptr);
    const FileLock lock = TryToLock(file);
    if (lock != FileLock::kBusy) return lock;
    const off_t now = FileSize(file);
    if (now != size) {
      size = now;
      deadline.Progressed();
    } else if (deadline.Left() == 0) {
      return FileLock::kGivenUp;
    }
  }
}

constexpr std::string_view kLineEnd = "\r\n";

// Whether the file's last byte ends a line. One that does not is a record that a writer
// killed in the middle left torn: the next record's header would read as a line of it.
bool EndsALine(int file, off_t size) {
  char last = '\n';
  return size <= 0 || pread(file, &last, 1, size - 1) != 1 || last == '\n';
}

// Writes a line end first when asked, then the record, in one writev while the file takes
// everything. Under the lock it goes on where a full disk or the file-size limit took a part:
// the rest follows it directly. Without the lock the rest could land after another writer's
// record, so a part ends the record. The bytes stored; fewer than asked for once a write
// failed or took a part alone (errno says why).
size_t WriteRecord(int file, bool held, bool lineEndFirst, std::string_view record) {
  const size_t lineEnd = lineEndFirst ? kLineEnd.size() : 0;
  size_t stored = 0;
  for (;;) {
    iovec parts[2];
    int count = 0;
    if (stored < lineEnd) {
      parts[count++] = {const_cast<char*>(kLineEnd.data()) + stored, lineEnd - stored};
    }
    const size_t done = stored > lineEnd ? stored - lineEnd : 0;
    if (done < record.size()) {
      parts[count++] = {const_cast<char*>(record.data()) + done, record.size() - done};
    }
    if (count == 0) return stored;
    const ssize_t written = writev(file, parts, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return stored;
    stored += static_cast<size_t>(written);
    if (!held && stored < lineEnd + record.size()) {
      errno = 0;  // a part, and no failure: no signal was raised
      return stored;
    }
  }
}

// A record that a full disk or the file-size limit cut short, stored bytes of it at the
// file's end. Under the lock it is cut back to begin, the file's size when the lock was
// taken, so that it leaves no trace; never below that, and not at all where the file is no
// longer begin + stored long (a writer outside the lock appended). Without the lock (begin
// -1) nothing is cut: the torn record is ended with CR LF, if the disk takes two bytes more,
// so that it stays alone.
void RepairTornRecord(int file, off_t begin, size_t stored, WriteSignalsHeld& signals) {
  if (begin >= 0 && FileSize(file) == begin + static_cast<off_t>(stored) &&
      ftruncate(file, begin) == 0) {
    return;
  }
  if (!WriteAll(file, kLineEnd)) signals.Failed(errno);
}

// The record into a regular file, under its lock where the file system has locks: size is
// the file's size after the first try for the lock, begin its size once the lock is held,
// and in a file that the writer may read the last byte is looked at once.
bool AppendToFile(int file, bool readable, FileLock lock, off_t size, std::string_view bytes,
                  WriteSignalsHeld& signals) {
  if (lock == FileLock::kBusy) {
    lock = WaitForTheLock(file, size);
    size = FileSize(file);
  }
  if (lock == FileLock::kGivenUp) return false;
  const bool held = lock == FileLock::kHeld;
  const off_t begin = held ? size : -1;
  const bool lineEndFirst = held && readable && !EndsALine(file, begin);
  const size_t total = bytes.size() + (lineEndFirst ? kLineEnd.size() : 0);
  const size_t stored = WriteRecord(file, held, lineEndFirst, bytes);
  if (stored == total) return true;
  signals.Failed(errno);
  if (stored > 0) RepairTornRecord(file, begin, stored, signals);
  return false;
}

// A FIFO (or another stream) opened for reading too gets a descriptor for writing alone: a
// write then fails with EPIPE where no one reads. The first one closes only once the second
// is open, so that a reader waiting for a writer never sees the FIFO end before the record.
bool AppendToStream(const SystemFileName& name, int file, bool readable, std::string_view bytes,
                    WriteSignalsHeld& signals) {
  const int writer = readable ? open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK) : file;
  if (readable) close(file);
  if (writer < 0) return false;
  const bool stored = WriteToStream(writer, bytes, signals);
  return close(writer) == 0 && stored;
}

}  // namespace

bool ToSystemFileName(const WideString& path, SystemFileName& name) {
  // A lone surrogate has no UTF-8 form: a replacement character would name another file.
  return ToUtf8(path, name);
}

// The log is opened for reading too, to look at a file's last byte; a file its user may write
// but not read is opened for writing alone. Opening a FIFO for reading and writing never
// waits for a reader. Into a file a record takes open, the lock, a look at the file's end,
// one write and close (which releases the lock); O_APPEND puts every write at the end.
bool AppendToLogFile(const SystemFileName& name, std::string_view bytes) {
  constexpr int kFlags = O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK;
  bool readable = true;
  int file = open(name.c_str(), O_RDWR | kFlags, 0666);
  if (file < 0 && errno == EACCES) {
    readable = false;
    file = open(name.c_str(), O_WRONLY | kFlags, 0666);
  }
  if (file < 0) return false;
  WriteSignalsHeld signals;
  if (!signals.held()) {
    close(file);
    return false;
  }
  // The first try for the lock comes before the size, which tells a file from a stream.
  const FileLock lock = TryToLock(file);
  const off_t size = FileSize(file);
  if (size < 0 && errno == ESPIPE) return AppendToStream(name, file, readable, bytes, signals);
  const bool stored = AppendToFile(file, readable, lock, size, bytes, signals);
  return close(file) == 0 && stored;
}

}  // namespace orvane
