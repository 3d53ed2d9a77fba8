// The calls the benchmark times and the floors they are held against. Each is a small
// object: set up once, then called as often as the benchmark (or a memory probe) likes.
// Every call into the component goes through the test host, by slot number.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/counted_loop.h"
#include "bench/ratio_table.h"
#include "host/platform/addin.h"
#include "host/platform/session.h"
#include "host/platform/values.h"

namespace orvane::bench {

// One component object of the loaded library, attached to the test host's memory manager.
class AttachedObject {
 public:
  explicit AttachedObject(const host::AddinLibrary& library);

  host::AddinObject object() const { return session_.object(); }
  host::RecordingMemoryManager& memory() { return session_.memory(); }
  // Logging on, into the file at path (ASCII).
  void LogTo(const std::string& path);

 private:
  host::Session session_;
};

// GetInfo: the emptiest call through the same tables.
class EmptyCall {
 public:
  explicit EmptyCall(const host::AddinLibrary& library) : component_(library) {}
  long operator()() { return component_.object().GetInfo(); }

 private:
  AttachedObject component_;
};

// A fiscal method that writes only scalars and is not traced: GetLineWidth, or OpenShift
// with logging off.
class ScalarCall {
 public:
  enum class Method { kGetLineWidth, kOpenShift };
  ScalarCall(const host::AddinLibrary& library, Method method);
  bool operator()() {
    return component_.object().CallAsFunc(method_, &result_, params_.data(), params_.size());
  }

 private:
  AttachedObject component_;
  long method_;
  host::Variant result_{};
  host::ParameterArray params_;
};

// A call that hands a document over in a host block, which the host frees at once:
// GetDataKKT (a function, output parameter 1) or GetParameters (a procedure that answers
// into parameter 0, which must hold a string on entry).
class DocumentCall {
 public:
  enum class Method { kGetDataKKT, kGetParameters };
  DocumentCall(const host::AddinLibrary& library, Method method);
  bool operator()();
  // The document one call hands over.
  std::u16string Document();

 private:
  bool Call();
  host::Variant& Output();

  AttachedObject component_;
  Method method_;
  std::u16string placeholder_ = u"";
  host::Variant result_{};
  host::ParameterArray params_;
};

// The floor of a document call: the host's AllocMemory for the same number of bytes, one
// copy of them, and the host freeing the block.
class HandOverFloor {
 public:
  explicit HandOverFloor(std::u16string document) : document_(std::move(document)) {}
  bool operator()();
  bool empty() const { return document_.empty(); }

 private:
  host::RecordingMemoryManager memory_;
  std::u16string document_;
};

// A host string at the same place in a 64-byte line in every run: 16 bytes on, where an
// allocator of 16-byte blocks may put it. A record's conversion reads a host string in
// blocks from aligned boundaries on, so that its instructions would otherwise follow the
// heap's layout, which the length of the log's path moves.
class PlacedText {
 public:
  explicit PlacedText(const std::u16string& text);
  host::Variant Variant();

 private:
  static constexpr size_t kLine = 64;
  static constexpr size_t kOffset = 16;
  std::vector<char16_t> storage_;
  char16_t* start_;
  size_t size_;
};

// CheckFiscalization with logging on and console off: one record appended to the log for
// the receipt document in parameter 2.
class TracedReceipt {
 public:
  TracedReceipt(const host::AddinLibrary& library, const std::u16string& receipt,
                const std::string& logPath);
  bool operator()();

 private:
  AttachedObject component_;
  PlacedText receipt_;
  host::Variant result_{};
  host::ParameterArray params_;
};

// The receipt of the long run and of the 4 GiB log row: about what one sale sends.
constexpr size_t kTypicalReceiptChars = 1024;

// The bytes one traced receipt call appends to an empty log.
std::string RecordOfReceipt(const host::AddinLibrary& library, const std::u16string& receipt,
                            const std::string& logFolder);

// How the timed benchmark reads a case's clock: processor time, in nanoseconds or
// microseconds, or the wall clock for cases whose work is mostly the kernel's.
enum class Clock { kProcessorNanoseconds, kProcessorMicroseconds, kWallMicroseconds };

// One case: its loop, written once, timed by Google Benchmark or counted in instructions.
// A case that is not timed only makes part of a floor in the table of instructions.
struct BenchCase {
  const char* name;
  Clock clock;
  bool timed;
  std::function<void(benchmark::State&)> time;
  std::function<void(CountedLoop&)> count;
};

// Every case of the benchmark, each set up when it runs.
std::vector<BenchCase> ComponentCases(const host::AddinLibrary& library,
                                      const std::string& logFolder);

// Registers the cases with Google Benchmark. once: each runs one iteration (a check that
// they all work, not a measurement).
void RegisterTimedCases(const std::vector<BenchCase>& cases, bool once);

// The rows of the timed table, and of the table of instructions.
std::vector<RatioRow> TimedRows();
std::vector<CountedRow> CountedRows();

// Runs each case's loop twice, at one iteration and at many, for Callgrind to count.
// False when a case could not do its work (its error is printed).
bool CountCases(const std::vector<BenchCase>& cases);

}  // namespace orvane::bench
