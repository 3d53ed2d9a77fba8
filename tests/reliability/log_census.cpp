/*
 * Splits the log into pieces at header lines and compares each piece byte for byte with the text
 * LogRecordOf generates for the writer and record its label names. That pass counts torn, repeated
 * and out-of-order records and remembers the whole ones. A second pass over the reports then puts
 * every call reported stored into exactly one of four counts: whole, before a torn header,
 * swallowed or lost. Those four therefore add up to reportedStored.
 */
#include "log_census.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "log_writers.h"

namespace orvane::reliability {

namespace {

std::string FileText(const std::string& path) {
  // Binary mode keeps each "\r\n" as written, which the byte comparisons rely on; a file that
  // cannot be opened reads as empty.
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
  // The header's own line end is left out of the length, so neither a complete header nor an empty
  // remainder counts as torn.
  return !bytes.empty() && bytes.size() < headerLine.size() - 2 &&
         headerLine.compare(0, bytes.size(), bytes) == 0;
}

std::string LabelOf(int writer, int record) {
  const std::string bytes = LogRecordOf(writer, record);
  const size_t at = bytes.find("\r\n") + 2;
  // The closing bar stays in the label, so a search for "w1 r1|" does not match "w1 r12|".
  return bytes.substr(at, bytes.find('|', at) + 1 - at);
}

}  // namespace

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
  // The log's end closes the last piece. Without any header line it is the only entry, and the
  // loop below does not run.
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
      // The record itself may be intact, with only a header fragment behind it; such a record
      // still counts as whole.
      const bool headerFollows =
          length > expected.size() && log.compare(begin, expected.size(), expected) == 0 &&
          IsTornHeader(std::string_view(log).substr(begin + expected.size(),
                                                    length - expected.size()),
                       headerLine);
      if (!headerFollows) continue;
      beforeATornHeader.insert({writer, record});
    }
    ++census.wholeInLog;
    if (++whole[{writer, record}] > 1) ++census.duplicated;
    const auto last = lastOf.find(writer);
    // Each record is compared with the one found just before it: 5, 3, 4 counts once, for the 3.
    // An immediate repeat counts here and as duplicated.
    if (last != lastOf.end() && last->second >= record) ++census.outOfOrder;
    lastOf[writer] = record;
  }

  for (size_t writer = 0; writer < reports.size(); ++writer) {
    std::ifstream report(reports[writer]);
    int record = 0;
    int stored = 0;
    // Reading stops at the first incomplete line, so a half-written last line is not counted.
    while (report >> record >> stored) {
      ++census.written;
      const auto found = whole.find({static_cast<int>(writer), record});
      const bool foundWhole = found != whole.end();
      if (!stored) {
        if (foundWhole) ++census.failedButFound;
        continue;
      }
      ++census.reportedStored;
      // Tested first, because these records are in the whole map too and would otherwise count as
      // foundWhole.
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
