/*
 * Builds each record from its writer and record numbers alone, so the processes that append and
 * the code that checks need to share nothing but those numbers. The append functions turn logging
 * on first, then print documents in ascending record order and stop at the first failure.
 * LogProblem walks the finished file from its first byte, reads each label to learn which record
 * claims to be there, and compares the bytes with what LogRecordOf rebuilds. A change to the label
 * or the document therefore reaches both sides at once.
 */
#include "log_writers.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/platform/session.h"
#include "host/platform/values.h"
#include "unicode/utf.h"

namespace orvane::reliability {

namespace {

// The first two are property numbers for SetPropVal; the third is the method number for CallAsFunc
// and the fourth its parameter count.
constexpr long kLogging = 1;
constexpr long kLoggingFile = 3;
constexpr long kPrintTextDocument = 19;
constexpr long kPrintTextParams = 2;

// "---------------Печать текста-----------------" in Windows-1251.
const std::string kHeader =
    "---------------\xCF\xE5\xF7\xE0\xF2\xFC \xF2\xE5\xEA\xF1\xF2\xE0-----------------";

// Sizes in turn, the largest 1 MiB: short ones between long ones show any interleaving.
constexpr size_t kDocumentSizes[] = {40, 1 << 20, 3000, 70000, 1, 250000};
constexpr size_t kLineLength = 997;  // a line feed now and then, stored as CR LF

// "w007 r00042|": fixed width, so the reader can tell whose record it is looking at.
std::string Label(int writer, int record) {
  // The width holds up to writer 999 and record 99999; LogProblem cuts out as many characters as
  // Label(0, 0) has.
  char label[32];
  std::snprintf(label, sizeof label, "w%03d r%05d|", writer, record);
  return label;
}

}  // namespace

std::u16string DocumentOf(int writer, int record) {
  const std::string label = Label(writer, record);
  // The size includes the label and never falls below it: writer 1, record 3 picks index 4, size
  // 1, and gets the 12 characters of its label.
  const size_t size = std::max(label.size(), kDocumentSizes[(writer + record) % std::size(kDocumentSizes)]);
  std::u16string document(label.begin(), label.end());
  while (document.size() < size) {
    const size_t at = document.size();
    // The writer's number shifts the alphabet, so two writers' text differs at the same offset: at
    // 12, writer 0 has 'm' and writer 1 has 'n'.
    document += at % kLineLength == 0 ? u'\n' : static_cast<char16_t>(u'a' + (at + writer) % 26);
  }
  return document;
}

std::string LogRecordOf(int writer, int record) {
  std::string bytes = kHeader + "\r\n";
  for (char16_t unit : DocumentOf(writer, record)) {
    if (unit == u'\n') bytes += '\r';
    bytes += static_cast<char>(unit);
  }
  return bytes + "\r\n";
}

bool AppendRecords(const host::AddinLibrary& library, const std::string& path, int writer,
                   int records) {
  host::Session session(library);
  return session.IsOpen() && session.Attach() &&
         AppendRecordsWith(session, path, writer, records);
}

bool StartLogging(const host::AddinObject& object, const std::string& path) {
  host::Variant on = host::BoolVariant(true);
  std::u16string widePath = host::FromUtf8(path);
  host::Variant file = host::StringVariant(widePath);
  return object.SetPropVal(kLogging, &on) && object.SetPropVal(kLoggingFile, &file);
}

bool AppendRecord(host::Session& session, int writer, int record) {
  std::u16string document = DocumentOf(writer, record);
  host::ParameterArray params(kPrintTextParams, session.memory());
  params[1] = host::StringVariant(document);
  host::Variant result{};
  // A call that succeeds but answers false, or something other than a boolean, counts as a failure
  // too.
  return session.object().CallAsFunc(kPrintTextDocument, &result, params.data(),
                                     kPrintTextParams) &&
         result.vt == host::kBool && result.value.bVal;
}

bool AppendRecordsWith(host::Session& session, const std::string& path, int writer,
                       int records) {
  bool ok = StartLogging(session.object(), path);
  for (int record = 0; record < records && ok; ++record) ok = AppendRecord(session, writer, record);
  return ok;
}

std::string LogProblem(const std::string& path, int writers, int records) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as empty, and the final count then reports writer 0 if any
  // records were expected.
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int> next(static_cast<size_t>(writers), 0);
  size_t at = 0;
  const size_t labelAt = kHeader.size() + 2;
  while (at < log.size()) {
    const std::string where = " at byte " + std::to_string(at);
    int writer = -1;
    // The clamp keeps substr from throwing when the log ends inside a heading.
    int record = -1;
    // The label alone is scanned: a scan of the whole rest of the log would be quadratic.
    const std::string label = log.substr(std::min(log.size(), at + labelAt), Label(0, 0).size());
    if (log.compare(at, kHeader.size(), kHeader) != 0 ||
        std::sscanf(label.c_str(), "w%d r%d|", &writer, &record) != 2 || writer < 0 ||
        writer >= writers) {
      return "no record of a known writer" + where;
    }
    // A number above the expected one means a gap, a lower one a repeat.
    if (record != next[static_cast<size_t>(writer)]) {
      return "writer " + std::to_string(writer) + " record " + std::to_string(record) +
             " out of order" + where;
    }
    const std::string expected = LogRecordOf(writer, record);
    if (log.compare(at, expected.size(), expected) != 0) {
      return "record " + Label(writer, record) + " is not intact" + where;
    }
    ++next[static_cast<size_t>(writer)];
    // The next heading must start right here, so stray bytes between records are reported on the
    // next pass.
    at += expected.size();
  }
  for (int writer = 0; writer < writers; ++writer) {
    // Catches records missing from a writer's end, which leave no gap, and surplus ones.
    if (next[static_cast<size_t>(writer)] != records) {
      return "writer " + std::to_string(writer) + " left " +
             std::to_string(next[static_cast<size_t>(writer)]) + " records, not " +
             std::to_string(records);
    }
  }
  return {};
}

int AppendRecordsMain(int argc, char** argv) {
  if (argc != 5) return 2;
  const char* libraryPath = std::getenv("ORVANE_LIBRARY");
  const host::AddinLibrary library(libraryPath ? libraryPath : "");
  if (!library.IsOpen()) {
    std::fprintf(stderr, "%s\n", library.Error().c_str());
    return 3;
  }
  return AppendRecords(library, argv[2], std::atoi(argv[3]), std::atoi(argv[4])) ? 0 : 1;
}

}  // namespace orvane::reliability
