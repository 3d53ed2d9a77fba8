/*
 * Runs one writer that appends numbered records to a log under faults and notes after each call
 * whether the record was stored. It goes on until the record count is reached or the stop path
 * exists. Mode 'l' moves the file-size limit before each record, and mode 'p' pauses instead.
 */
#include "log_faults_posix.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "host/platform/session.h"
#include "log_writers.h"

namespace orvane::reliability {

namespace {

// A file-size limit between the log's size now and its size with the record and a quarter
// more: the record is cut short, refused whole, or stored, as the other writers move the end.
bool LimitFileSizeNear(const std::string& log, size_t recordBytes, std::mt19937& random) {
  struct stat file {};
  const off_t size = stat(log.c_str(), &file) == 0 ? file.st_size : 0;
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  // For 1000 record bytes the limit lies 0 to 1250 bytes past the current size. Only the soft
  // limit changes, so the next record can raise it again.
  limit.rlim_cur = static_cast<rlim_t>(size) + random() % (recordBytes + recordBytes / 4 + 1);
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

}  // namespace

int AppendUnderFaultsMain(int argc, char** argv) {
  if (argc != 8) return 2;
  const std::string log = argv[2];
  const int writer = std::atoi(argv[3]);
  const int records = std::atoi(argv[4]);
  const char mode = argv[6][0];
  const char* stop = argv[7];
  const auto refusedNotices =
      reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "orvane_refused_notices"));
  if (!refusedNotices) return 4;
  // By default this signal ends the process; ignored, a write past the limit fails with an error
  // instead.
  signal(SIGXFSZ, SIG_IGN);
  const char* libraryPath = std::getenv("ORVANE_LIBRARY");
  const host::AddinLibrary library(libraryPath ? libraryPath : "");
  host::Session session(library);
  if (!library.IsOpen() || !session.IsOpen() || !session.Attach() ||
      !StartLogging(session.object(), log)) {
    return 3;
  }
  const int report = open(argv[5], O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  if (report < 0) return 3;
  // Writer number and process id both enter the seed, so that concurrent writers draw different
  // sequences.
  std::mt19937 random(static_cast<unsigned>(writer * 7919 + getpid()));
  for (int record = 0; record < records && access(stop, F_OK) != 0; ++record) {
    if (mode == 'l' && !LimitFileSizeNear(log, LogRecordOf(writer, record).size(), random)) {
      return 3;
    }
    if (mode == 'p') usleep(static_cast<useconds_t>(20000 + random() % 60000));
    const int before = refusedNotices();
    if (!AppendRecord(session, writer, record)) return 1;
    char line[32];
    // An unchanged notice count across the call is what marks the record as stored.
    const int length = std::snprintf(line, sizeof line, "%d %d\n", record,
                                     refusedNotices() == before ? 1 : 0);
    // Written straight to the descriptor, so lines of finished calls outlive a killed process.
    if (write(report, line, static_cast<size_t>(length)) != length) return 3;
  }
  return close(report) == 0 ? 0 : 3;
}

}  // namespace orvane::reliability
