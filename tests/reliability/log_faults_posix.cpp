#include "log_faults_posix.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string_view>
#include <utility>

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
  limit.rlim_cur = static_cast<rlim_t>(size) + random() % (recordBytes + recordBytes / 4 + 1);
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writer and record of the label that a record's document starts with, at `at`.
bool ReadLabel(const std::string& log, size_t at, int& writer, int& record) {
  const std::string label = log.substr(std::min(log.size(), at), 16);
  return std::sscanf(label.c_str(), "w%d r%d|", &writer, &record) == 2;
}

// Whether bytes are a header line cut short, with or without the line end that the next
// writer put after it.
bool IsTornHeader(std::string_view bytes, const std::string& headerLine) {
  if (bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n") bytes.remove_suffix(2);
  return !bytes.empty() && bytes.size() < headerLine.size() - 2 &&
         headerLine.compare(0, bytes.size(), bytes) == 0;
}

std::string LabelOf(int writer, int record) {
  const std::string bytes = LogRecordOf(writer, record);
  const size_t at = bytes.find("\r\n") + 2;
  return bytes.substr(at, bytes.find('|', at) + 1 - at);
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
  std::mt19937 random(static_cast<unsigned>(writer * 7919 + getpid()));
  for (int record = 0; record < records && access(stop, F_OK) != 0; ++record) {
    if (mode == 'l' && !LimitFileSizeNear(log, LogRecordOf(writer, record).size(), random)) {
      return 3;
    }
    if (mode == 'p') usleep(static_cast<useconds_t>(20000 + random() % 60000));
    const int before = refusedNotices();
    if (!AppendRecord(session, writer, record)) return 1;
    char line[32];
    const int length = std::snprintf(line, sizeof line, "%d %d\n", record,
                                     refusedNotices() == before ? 1 : 0);
    if (write(report, line, static_cast<size_t>(length)) != length) return 3;
  }
  return close(report) == 0 ? 0 : 3;
}

std::string LogCensus::Summary() const {
  char text[400];
  std::snprintf(text, sizeof text,
                "records written %d, reported stored %d, found whole %d, lost %d, swallowed %d "
                "(whole before a torn header %d, duplicated %d, out of order %d, reported not "
                "stored but found %d; torn records %d)",
                written, reportedStored, foundWhole, lost, swallowed, beforeATornHeader,
                duplicated, outOfOrder, failedButFound, torn);
  return text;
}

// A record starts with its header line at the log's start or right after a line end, as the
// log's readers take it; it runs to the next such start.
LogCensus TakeCensus(const std::string& logPath, const std::vector<std::string>& reports) {
  const std::string log = FileText(logPath);
  const std::string sample = LogRecordOf(0, 0);
  const std::string headerLine = sample.substr(0, sample.find("\r\n") + 2);
  std::vector<size_t> starts;
  for (size_t at = log.find(headerLine); at != std::string::npos;
       at = log.find(headerLine, at + 1)) {
    if (at == 0 || log[at - 1] == '\n') starts.push_back(at);
  }
  starts.push_back(log.size());

  LogCensus census;
  std::map<std::pair<int, int>, int> whole;  // (writer, record) -> times found whole
  std::map<int, int> lastOf;                 // writer -> its last record found whole
  std::set<std::pair<int, int>> beforeATornHeader;
  for (size_t index = 0; index + 1 < starts.size(); ++index) {
    const size_t begin = starts[index];
    const size_t length = starts[index + 1] - begin;
    int writer = -1;
    int record = -1;
    if (!ReadLabel(log, begin + headerLine.size(), writer, record) || writer < 0) {
      ++census.torn;
      continue;
    }
    const std::string expected = LogRecordOf(writer, record);
    if (log.compare(begin, length, expected) != 0) {
      ++census.torn;
      const bool headerFollows =
          length > expected.size() && log.compare(begin, expected.size(), expected) == 0 &&
          IsTornHeader(std::string_view(log).substr(begin + expected.size(),
                                                    length - expected.size()),
                       headerLine);
      if (!headerFollows) continue;
      beforeATornHeader.insert({writer, record});
    }
    if (++whole[{writer, record}] > 1) ++census.duplicated;
    const auto last = lastOf.find(writer);
    if (last != lastOf.end() && last->second >= record) ++census.outOfOrder;
    lastOf[writer] = record;
  }

  for (size_t writer = 0; writer < reports.size(); ++writer) {
    std::ifstream report(reports[writer]);
    int record = 0;
    int stored = 0;
    while (report >> record >> stored) {
      ++census.written;
      const auto found = whole.find({static_cast<int>(writer), record});
      const bool foundWhole = found != whole.end();
      if (!stored) {
        if (foundWhole) ++census.failedButFound;
        continue;
      }
      ++census.reportedStored;
      if (beforeATornHeader.count({static_cast<int>(writer), record}) != 0) {
        ++census.beforeATornHeader;
      } else if (foundWhole) {
        ++census.foundWhole;
      } else if (log.find(LabelOf(static_cast<int>(writer), record)) != std::string::npos) {
        ++census.swallowed;
      } else {
        ++census.lost;
      }
    }
  }
  return census;
}

}  // namespace orvane::reliability
