// The log append on Linux: the path in UTF-8, O_APPEND and, into a file, one write per record.
// File offsets are 64-bit on 32-bit x86 too: a tester's log grows past 2 GiB.
#define _FILE_OFFSET_BITS 64

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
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
// writer wait for another's record, before the record is given up.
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

// The descriptor stays non-blocking: a reader that has the FIFO open but does not read
// costs the record after the stall bound, never the call for good; one that reads at its
// own pace gets every byte, however long the record takes.
bool WriteToStream(int file, std::string_view bytes, WriteSignalsHeld& signals) {
  StallDeadline deadline;
  if (!LockTheStream(file, deadline)) return false;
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

// The size of the file, or -1. (Seeking the end moves nothing that matters: every write of
// a descriptor opened with O_APPEND goes to the end. fstat has a newer version than the
// library's glibc floor.)
off_t FileSize(int file) { return lseek(file, 0, SEEK_END); }

// A record that a full disk or the file-size limit cut short would end with no line end,
// and the next record's header would read as a line of it. The file is cut back to where
// the record began (-1: not known), unless another writer has appended since (its bytes
// stay); then the torn record is ended with CR LF, if the disk takes two bytes more.
void EndTornRecord(int file, off_t recordEnd, off_t recordBegin, WriteSignalsHeld& signals) {
  if (recordBegin >= 0 && FileSize(file) == recordEnd && ftruncate(file, recordBegin) == 0) {
    return;
  }
  if (!WriteAll(file, "\r\n")) signals.Failed(errno);
}

// The rest of a record that a file took only in part (the disk filled, or the file-size
// limit came): the rest is written after it, and a record that still cannot be stored whole
// is ended. The first part's end is the file's size just after it (a write at an offset
// leaves the descriptor's offset alone); each later part's end is the offset a plain write
// leaves, which tells whether the parts lie one after another.
bool FinishInFile(int file, std::string_view bytes, size_t stored, WriteSignalsHeld& signals) {
  off_t recordEnd = FileSize(file);
  const off_t recordBegin = recordEnd - static_cast<off_t>(stored);
  bool inOnePiece = recordBegin >= 0;
  while (stored < bytes.size()) {
    const ssize_t written = write(file, bytes.data() + stored, bytes.size() - stored);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      signals.Failed(errno);
      EndTornRecord(file, recordEnd, inOnePiece ? recordBegin : -1, signals);
      return false;
    }
    stored += static_cast<size_t>(written);
    const off_t partEnd = lseek(file, 0, SEEK_CUR);
    inOnePiece = inOnePiece && partEnd - written == recordEnd;
    recordEnd = partEnd;
  }
  return true;
}

}  // namespace

bool ToSystemFileName(const WideString& path, SystemFileName& name) {
  // A lone surrogate has no UTF-8 form: a replacement character would name another file.
  return ToUtf8(path, name);
}

// Opening a FIFO for writing waits until some process opens it for reading. Opened without
// blocking, a FIFO that nobody reads is refused at once, as a log that cannot be opened.
//
// On Linux a write at an offset into a file opened with O_APPEND goes to the file's end, as
// a plain write does, while a FIFO (or any stream) refuses it before storing a byte. So the
// record's one write into a file also tells a stream from a file, at no cost: a file's
// record takes open, that write and close, a stream's the lock and writes as room appears.
// O_APPEND moves every write to the file's end and a file takes one write whole, so
// concurrent writers' records follow one another.
bool AppendToLogFile(const SystemFileName& name, std::string_view bytes) {
  const int file =
      open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (file < 0) return false;
  WriteSignalsHeld signals;
  bool stored = false;
  if (signals.held()) {
    ssize_t written;
    do {
      written = pwrite(file, bytes.data(), bytes.size(), 0);
    } while (written < 0 && errno == EINTR);
    if (written == static_cast<ssize_t>(bytes.size())) {
      stored = true;
    } else if (written < 0 && errno == ESPIPE) {
      stored = WriteToStream(file, bytes, signals);
    } else if (written > 0) {
      stored = FinishInFile(file, bytes, static_cast<size_t>(written), signals);
    } else {
      signals.Failed(errno);
    }
  }
  return close(file) == 0 && stored;
}

}  // namespace orvane
