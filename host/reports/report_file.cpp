#include "host/reports/report_file.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>
#include <thread>

#include "host/logs/files.h"

namespace orvane::host {
namespace {

namespace fs = std::filesystem;

// How far into a file its report's mark is looked for.
constexpr size_t kMarkWithin = 4096;
// Names tried for the partial file before giving up: another run takes one only by chance.
constexpr int kPartialNameTries = 100;

// Another run may be putting its report in place at the same moment: on Windows a file that
// is being replaced can be neither opened nor replaced for that moment, so it is tried again.
constexpr int kBusyTries = 40;
constexpr std::chrono::milliseconds kBusyPause{25};

// Whether the file is empty or holds the mark near its start; none when it cannot be read.
std::optional<bool> EmptyOrMarked(const fs::path& path, std::string_view mark) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string start(kMarkWithin, '\0');
  file.read(start.data(), static_cast<std::streamsize>(start.size()));
  start.resize(static_cast<size_t>(file.gcount()));
  return start.empty() || start.find(mark) != std::string::npos;
}

// The same, tried again while the file cannot be read; what never can is not known to be a
// report.
bool EmptyOrMarkedOnceReadable(const fs::path& path, std::string_view mark) {
  for (int attempt = 1;; ++attempt) {
    if (const std::optional<bool> marked = EmptyOrMarked(path, mark)) return *marked;
    if (attempt == kBusyTries) return false;
    std::this_thread::sleep_for(kBusyPause);
  }
}

// "r.xml.5f3a09c1e2d4b687.part": beside the report, named after it.
std::string PartialName(const std::string& path, std::mt19937_64& random) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string name = path + ".";
  uint64_t bits = random();
  for (int digit = 0; digit < 16; ++digit, bits >>= 4) name += kDigits[bits & 0xF];
  return name + ".part";
}

}  // namespace

std::optional<std::string> CreatePartialFile(NewFile& file, const std::string& stem,
                                             std::string& path) {
  // The clock joins the system's randomness, which some runtimes give the same each run.
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  std::mt19937_64 random(std::random_device{}() ^ static_cast<uint64_t>(now));
  for (int attempt = 0; attempt < kPartialNameTries; ++attempt) {
    const std::string name = PartialName(stem, random);
    std::string reason;
    switch (file.Create(name, reason)) {
      case NewFile::Created::kDone:
        path = name;
        return std::nullopt;
      case NewFile::Created::kNameTaken:
        continue;
      case NewFile::Created::kFailed:
        return "cannot create " + name + ": " + reason;
    }
  }
  return "no free name for a partial file " + stem + ".*.part";
}

std::string LocalTimestamp() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  char text[32] = {};
  if (local == nullptr || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", local) == 0) {
    return "1970-01-01T00:00:00";
  }
  return text;
}

bool NewFileBuffer::Drain() {
  const size_t size = static_cast<size_t>(pptr() - pbase());
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (size > 0 && !failed_) failed_ = !file_.Write(buffer_.data(), size);
  return !failed_;
}

NewFileBuffer::int_type NewFileBuffer::overflow(int_type byte) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
  *pptr() = traits_type::to_char_type(byte);
  pbump(1);
  return byte;
}

int NewFileBuffer::sync() { return Drain() ? 0 : -1; }

NewFileBuffer::pos_type NewFileBuffer::seekpos(pos_type position, std::ios_base::openmode) {
  if (!Drain() || !file_.Seek(static_cast<uint64_t>(position))) {
    failed_ = true;
    return pos_type(off_type(-1));
  }
  return position;
}

ReportFile::ReportFile(std::string path, ReportKind kind) : path_(std::move(path)), kind_(kind) {}

ReportFile::~ReportFile() { Discard(); }

void ReportFile::Discard() {
  if (partPath_.empty()) return;
  file_.Close();
  std::error_code ignored;
  fs::remove(SystemPath(partPath_), ignored);
  partPath_.clear();
}

std::string ReportFile::Problem(const std::string& reason) const {
  return "cannot write the report " + path_ + ": " + reason;
}

std::optional<std::string> ReportFile::Refusal(const std::string& source) const {
  const fs::path path = fs::u8path(path_);
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) return std::nullopt;
  if (error) return Problem(error.message());
  if (fs::is_directory(status)) return Problem("it is a folder");
  if (!fs::is_regular_file(status)) {
    return Problem("it is not a plain file (a pipe or a device); name a file to write");
  }
  if (fs::equivalent(path, fs::u8path(source), error)) {
    return Problem("it is the file the report is made of");
  }
  if (!EmptyOrMarkedOnceReadable(SystemPath(path_), kind_.mark)) {
    return Problem("it is a file but not a report of this command, so it is left as it is "
                   "(were FILE and " + std::string(kind_.option) + " swapped?)");
  }
  return std::nullopt;
}

std::optional<std::string> ReportFile::Open() {
  if (auto problem = CreatePartialFile(file_, path_, partPath_)) return Problem(*problem);
  return std::nullopt;
}

std::optional<std::string> ReportFile::Commit(const std::string& source) {
  out_.flush();
  const bool written = !buffer_.Failed() && file_.Close();
  if (!written) {
    Discard();
    return Problem("the disk did not take it all");
  }
  // What took the name while the log was read is checked again, just before it is replaced.
  if (auto refusal = Refusal(source)) {
    Discard();
    return refusal;
  }
  std::error_code error;
  for (int attempt = 1; attempt <= kBusyTries; ++attempt) {
    fs::rename(SystemPath(partPath_), SystemPath(path_), error);
    if (!error) {
      partPath_.clear();
      return std::nullopt;
    }
    std::this_thread::sleep_for(kBusyPause);
  }
  Discard();
  return Problem(error.message());
}

}  // namespace orvane::host
