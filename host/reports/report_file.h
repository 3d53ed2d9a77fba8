// A report file written whole or not at all. The bytes go to a file of a new, unique name in
// the report's folder, created there by this run alone, which takes the report's name only
// once complete: a run killed midway leaves the report that was there before, or none, never
// half of one; two runs on one report leave the last one's whole; and no file that happens to
// bear the partial file's name is ever opened.
#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "host/reports/new_file.h"

namespace orvane::host {

// What tells a report of one kind from any other file, so that only a report is replaced.
struct ReportKind {
  std::string_view mark;    // bytes that a report of the kind holds near its start
  std::string_view option;  // the option that names the report, for the messages
};

// The stream's bytes into a NewFile, in large pieces, able to go back to the start.
class NewFileBuffer : public std::streambuf {
 public:
  explicit NewFileBuffer(NewFile& file) : file_(file) { setp(buffer_.data(), buffer_.data()); }
  // Whether every byte so far reached the file.
  bool Failed() const { return failed_; }

 protected:
  int_type overflow(int_type byte) override;
  int sync() override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

 private:
  bool Drain();

  NewFile& file_;
  std::array<char, 1 << 16> buffer_;
  bool failed_ = false;
};

// Creates a file named `stem`, a random part and ".part", under a name no file had; `path`
// gets its name, or the result says why it could not be made.
std::optional<std::string> CreatePartialFile(NewFile& file, const std::string& stem,
                                             std::string& path);

// The local time, as the reports say when they were made: 2027-01-03T14:05:09 (the JUnit
// format's form, which has no zone).
std::string LocalTimestamp();

class ReportFile {
 public:
  // `path` is UTF-8; nothing is opened yet.
  ReportFile(std::string path, ReportKind kind);
  // A report not committed leaves no partial file behind.
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Why the report may not take its name, if it may not: the name is a folder, a pipe or a
  // device, `source` (the file the report is made from), or a file that is not a report of
  // this kind, as when a command line's FILE and report are swapped.
  std::optional<std::string> Refusal(const std::string& source) const;
  // Creates the partial file, or says why it cannot.
  std::optional<std::string> Open();
  std::ostream& out() { return out_; }
  // Writes out what is left and gives the file the report's name, or says why it could not.
  std::optional<std::string> Commit(const std::string& source);

 private:
  std::string Problem(const std::string& reason) const;
  void Discard();

  std::string path_;
  ReportKind kind_;
  std::string partPath_;
  NewFile file_;
  NewFileBuffer buffer_{file_};
  std::ostream out_{&buffer_};
};

}  // namespace orvane::host
