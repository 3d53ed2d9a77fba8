/*
 * Builds the list of benchmark cases and the tables of limits that hold a case against its floor.
 * ComponentCases stores each case's loop as a generic lambda in two forms: RegisterTimedCases
 * hands the one to Google Benchmark, and CountCases runs the other through CountedLoop for
 * Callgrind. Component objects and log files are made inside the lambda when it runs, while the
 * texts for the conversion cases are built with the list and shared. Many lambdas hold references
 * to the library and the log folder, so both must outlive the list. Cases and table rows share the
 * same name constants, which tie a row to its cases.
 */
#include "bench/component_cases.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <tuple>

#include <benchmark/benchmark.h>

#include "bench/documents.h"
#include "bench/log_file.h"
#include "trace/trace.h"

namespace orvane::bench {

namespace {

// Method numbers of the driver's method table, and their parameter counts.
constexpr long kGetParameters = 5;
constexpr long kGetLineWidth = 11;
constexpr long kGetDataKKT = 12;
constexpr long kOpenShift = 15;
constexpr long kCheckFiscalization = 18;
// A count sizes the ParameterArray of its case, and that size is passed with each call, so a count
// and its method number have to change together.
constexpr long kGetLineWidthParams = 2;
constexpr long kGetDataKKTParams = 2;
constexpr long kOpenShiftParams = 5;
constexpr long kCheckFiscalizationParams = 7;
constexpr long kGetParametersParams = 1;

// Property numbers for SetPropVal, a numbering separate from the methods above.
constexpr long kPropLogging = 1;
constexpr long kPropLoggingFile = 3;

constexpr size_t kKiB = 1024;
constexpr size_t kMiB = 1024 * kKiB;
// The cast comes before the shift because 4 << 30 is 4294967296, more than a 32-bit int holds.
constexpr uint64_t kBigLogBytes = uint64_t{4} << 30;

// The benchmark's paths are ASCII: each byte is one character.
std::u16string WidePath(const std::string& path) {
  // Each byte is widened by itself with no decoding, so a multi-byte UTF-8 character would come
  // out as several wrong units.
  return std::u16string(path.begin(), path.end());
}

}  // namespace

// A constructor has no result to report failure with, so a library that gives no object ends the
// process. Attach is tried only once the session is open.
AttachedObject::AttachedObject(const host::AddinLibrary& library)
    : session_(library) {
  if (!session_.IsOpen() || !session_.Attach()) {
    std::fprintf(stderr, "orvane_bench: the library made no working object\n");
    std::abort();
  }
}

void AttachedObject::LogTo(const std::string& path) {
  // The wide path lives to the end of the function, so it outlasts both SetPropVal calls whatever
  // the variant keeps of it.
  std::u16string widePath = WidePath(path);
  host::Variant pathValue = host::StringVariant(widePath);
  host::Variant on = host::BoolVariant(true);
  const host::AddinObject component = object();
  // The path goes in first: if it is refused, the || stops there and logging is never turned on
  // without its file.
  if (!component.SetPropVal(kPropLoggingFile, &pathValue) ||
      !component.SetPropVal(kPropLogging, &on)) {
    std::fprintf(stderr, "orvane_bench: the object refused its log settings\n");
    std::abort();
  }
}

// Initialisation follows the order of declaration in the class, so component_ exists before
// params_ asks it for its memory manager. Keep that order when adding members.
ScalarCall::ScalarCall(const host::AddinLibrary& library, Method method)
    : component_(library),
      method_(method == Method::kGetLineWidth ? kGetLineWidth : kOpenShift),
      params_(method == Method::kGetLineWidth ? kGetLineWidthParams : kOpenShiftParams,
              component_.memory()) {}

// Keeps the enum rather than a method number, because the two methods differ in how they are
// called as well as in their number: a function with two parameters, or a procedure with one.
DocumentCall::DocumentCall(const host::AddinLibrary& library, Method method)
    : component_(library),
      method_(method),
      params_(method == Method::kGetDataKKT ? kGetDataKKTParams : kGetParametersParams,
              component_.memory()) {}

// Leaves the document in Output(). The caller must release it before the next call, since for
// GetParameters the next call overwrites that parameter with the placeholder.
bool DocumentCall::Call() {
  if (method_ == Method::kGetDataKKT) {
    return component_.object().CallAsFunc(kGetDataKKT, &result_, params_.data(), params_.size());
  }
  // GetParameters answers only into a parameter that holds a string already.
  params_[0] = host::StringVariant(placeholder_);
  return component_.object().CallAsProc(kGetParameters, params_.data(), params_.size());
}

host::Variant& DocumentCall::Output() {
  return params_[method_ == Method::kGetDataKKT ? 1 : 0];
}

// The release belongs to the measured work: HandOverFloor also gives its block back in each
// iteration, so both sides pay for a block taken and returned.
bool DocumentCall::operator()() {
  const bool answered = Call();
  component_.memory().ReleaseVariant(Output());
  return answered;
}

std::u16string DocumentCall::Document() {
  Call();
  // The text is copied out before the release, which gives up the block it is read from.
  std::u16string document = host::TextOf(Output());
  component_.memory().ReleaseVariant(Output());
  return document;
}

// Does the host's share of a document call without the component. A document of 3 characters takes
// (3 + 1) * 2 = 8 bytes, the terminator included, while wstrLen below stays 3.
bool HandOverFloor::operator()() {
  const size_t bytes = (document_.size() + 1) * sizeof(char16_t);
  void* block = nullptr;
  if (!memory_.Allocate(&block, bytes)) return false;
  std::memcpy(block, document_.c_str(), bytes);
  // The block is wrapped as a string variant so that it goes back through the same ReleaseVariant
  // that DocumentCall uses.
  host::Variant handed{};
  handed.vt = host::kWideString;
  handed.value.str.pwstrVal = static_cast<char16_t*>(block);
  handed.value.str.wstrLen = static_cast<uint32_t>(document_.size());
  memory_.ReleaseVariant(handed);
  return true;
}

// The spare (64 + 16) / 2 = 40 units cover the worst placement: at most 62 bytes up to the next
// line and 16 more, 78 bytes or 39 units. The vector starts zeroed, which supplies the terminator.
PlacedText::PlacedText(const std::u16string& text)
    : storage_(text.size() + 1 + (kLine + kOffset) / sizeof(char16_t)), size_(text.size()) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(storage_.data());
  // Rounds up to a multiple of 64. Storage at address 4112 gives a line start of 4160; the text
  // then begins (4160 + 16 - 4112) / 2 = 32 units in, at address 4176, which is 16 past the line
  // start.
  const uintptr_t lineStart = (address + kLine - 1) / kLine * kLine;
  start_ = storage_.data() + (lineStart + kOffset - address) / sizeof(char16_t);
  std::copy(text.begin(), text.end(), start_);  // the terminator is already there
}

// The variant borrows the buffer instead of copying it, so it is valid only while this PlacedText
// lives.
host::Variant PlacedText::Variant() {
  host::Variant record{};
  record.vt = host::kWideString;
  record.value.str.pwstrVal = start_;
  record.value.str.wstrLen = static_cast<uint32_t>(size_);
  return record;
}

TracedReceipt::TracedReceipt(const host::AddinLibrary& library, const std::u16string& receipt,
                             const std::string& logPath)
    : component_(library),
      receipt_(receipt),
      params_(kCheckFiscalizationParams, component_.memory()) {
  // Logging is set up and the receipt placed once here, so the measured call has no preparation of
  // its own. receipt_ is declared before params_ and therefore outlives the variant that points
  // into it.
  component_.LogTo(logPath);
  params_[2] = receipt_.Variant();
}

bool TracedReceipt::operator()() {
  return component_.object().CallAsFunc(kCheckFiscalization, &result_, params_.data(),
                                        params_.size());
}

std::string RecordOfReceipt(const host::AddinLibrary& library, const std::u16string& receipt,
                            const std::string& logFolder) {
  KeptLogFile sample(logFolder + "/sample.log", 0);
  // The temporary object is destroyed at the end of this statement, before the file is read back.
  // The result is empty if nothing was logged, which the callers check; the sample file is removed
  // on return.
  TracedReceipt(library, receipt, sample.path())();
  return sample.Content();
}

namespace {

// Each case's loop is written once for both modes: State is benchmark::State when timed,
// CountedLoop when counted in instructions.
template <typename State, typename Body>
void TimeCalls(State& state, Body& body) {
  // DoNotOptimize makes the result count as used, so the compiler cannot drop the work that
  // produces it.
  for (auto _ : state) benchmark::DoNotOptimize(body());
}

// Appends one record per iteration; the log is cut back to its size, untimed, whenever it
// has grown by KeptLogFile::kRegrowBytes.
template <typename State, typename Append>
void TimeAppends(State& state, KeptLogFile& log, size_t recordBytes, Append& append) {
  // The KeptLogFile constructor has already sized the file but drops the outcome; this second
  // Restore is where a failure can be reported.
  if (!log.Restore()) {
    state.SkipWithError("the log file could not be made");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(append());
    // With records of exactly 1 MiB, the sixteenth append reaches 16 MiB and triggers the cut.
    // Restore also sets the growth back to zero, so the next cut comes sixteen records later.
    if (log.Grew(recordBytes)) {
      state.PauseTiming();
      log.Restore();
      state.ResumeTiming();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * recordBytes));
}

// A traced receipt against a log of logBytes.
template <typename State>
void TimeTracedReceipt(State& state, const host::AddinLibrary& library,
                       const std::string& logFolder, size_t receiptChars, uint64_t logBytes) {
  const std::u16string receipt = MixedReceipt(receiptChars);
  // The record's length is taken from a separate call on a separate file, because TimeAppends
  // needs it to track growth. With a length of zero the log would never be cut back.
  const size_t recordBytes = RecordOfReceipt(library, receipt, logFolder).size();
  if (recordBytes == 0) {
    state.SkipWithError("the traced call left no log record");
    return;
  }
  // The log is declared before the call object, so the component object is destroyed first and the
  // file removed after it.
  KeptLogFile log(logFolder + "/traced.log", logBytes);
  TracedReceipt call(library, receipt, log.path());
  TimeAppends(state, log, recordBytes, call);
}

// The floor of a traced receipt: the same record bytes appended by appendOnce, the traced
// call's system calls made directly (AppendLocked), or those before the lock (AppendOnce).
template <typename State>
void TimeAppendFloor(State& state, const host::AddinLibrary& library,
                     const std::string& logFolder, size_t receiptChars,
                     bool (*appendOnce)(const std::string&, std::string_view)) {
  const std::string record = RecordOfReceipt(library, MixedReceipt(receiptChars), logFolder);
  if (record.empty()) {
    state.SkipWithError("the traced call left no log record to copy");
    return;
  }
  // Starts from an empty file, as the traced cases in kReceiptSizes do, so the two sides append
  // under the same conditions.
  KeptLogFile log(logFolder + "/floor.log", 0);
  auto append = [&] { return appendOnce(log.path(), record); };
  TimeAppends(state, log, record.size(), append);
}

// A new string in each iteration puts its allocation and release into the result. Throughput here
// and in the loops below counts one byte per UTF-16 unit, so conversions and truncations are
// compared on the same base.
template <typename State>
void TimeWideToAnsi(State& state, const std::u16string& text) {
  for (auto _ : state) {
    std::string ansi = WideToAnsi(text);
    benchmark::DoNotOptimize(ansi.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The conversion alone: into a buffer kept from call to call, so that nothing is allocated.
template <typename State>
void TimeWideToAnsiIntoBuffer(State& state, const std::u16string& text) {
  std::string ansi;
  // This first conversion, outside the loop, brings the buffer to its size; the loop then reuses
  // it.
  WideToAnsi(text, ansi);
  for (auto _ : state) {
    WideToAnsi(text, ansi);
    benchmark::DoNotOptimize(ansi.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Its floor: every unit cut to its low byte, copied into the same kind of kept buffer.
template <typename State>
void TimeTruncationIntoBuffer(State& state, const std::u16string& text) {
  // Sized in advance, since std::copy writes through the iterator and cannot make the string
  // longer.
  std::string bytes(text.size(), '\0');
  for (auto _ : state) {
    std::copy(text.begin(), text.end(), bytes.begin());
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The plainest narrowing: every unit cut to its low byte, by the string's own constructor.
template <typename State>
void TimeTruncation(State& state, const std::u16string& text) {
  for (auto _ : state) {
    std::string bytes(text.begin(), text.end());
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// One receipt length with the names of the cases that belong to it; ComponentCases, TimedRows and
// CountedRows all walk the same array of these.
struct ReceiptSize {
  size_t characters;
  const char* measurement;
  const char* floor;
  const char* conversion;  // the code page's pass over the same document, counted only
};

// Used both as the 1 MiB entry's conversion and as the name of a timed case. ComponentCases
// compares the pointers, so the entry must use this constant and not a second literal with the
// same text.
constexpr const char* kCodePageInBuffer = "WideToAnsi into a kept buffer, 1 MiB mixed text";

// The 1 KiB entry has to stay first: TimedRows takes element 0 as the locked side of its
// comparison with kUnlockedFloor.
constexpr ReceiptSize kReceiptSizes[] = {
    {kKiB, "CheckFiscalization traced, 1 KiB", "open+lock+look+write+close, 1 KiB record",
     "WideToAnsi into a kept buffer, 1 KiB receipt"},
    {64 * kKiB, "CheckFiscalization traced, 64 KiB", "open+lock+look+write+close, 64 KiB record",
     "WideToAnsi into a kept buffer, 64 KiB receipt"},
    {kMiB, "CheckFiscalization traced, 1 MiB", "open+lock+look+write+close, 1 MiB record",
     kCodePageInBuffer},
};
// What the lock and the look at the file's end cost: the 1 KiB floor against the system calls
// of a record before the lock.
constexpr const char* kUnlockedFloor = "open+write+close, 1 KiB record";

// A case and its table rows refer to the same constant, so a name can be reworded here without the
// two drifting apart.
constexpr const char* kEmptyCall = "GetInfo (empty call)";
constexpr const char* kLineWidth = "GetLineWidth";
constexpr const char* kOpenShiftUntraced = "OpenShift, logging off";
constexpr const char* kDataKkt = "GetDataKKT";
constexpr const char* kDataKktFloor = "AllocMemory+copy, GetDataKKT bytes";
constexpr const char* kParameters = "GetParameters";
constexpr const char* kParametersFloor = "AllocMemory+copy, GetParameters bytes";
constexpr const char* kCodePage = "WideToAnsi, 1 MiB mixed text";
constexpr const char* kCodePageFloor = "truncation to bytes, 1 MiB";
constexpr const char* kCodePageInBufferFloor = "truncation into a kept buffer, 1 MiB mixed";
constexpr const char* kCodePageSigns = "WideToAnsi into a kept buffer, 1 MiB with signs";
constexpr const char* kCodePageSignsFloor = "truncation into a kept buffer, 1 MiB signs";
constexpr const char* kBigLog = "CheckFiscalization 1 KiB, 4 GiB log";
constexpr const char* kEmptyLog = "CheckFiscalization 1 KiB, empty log";

// The iterations of a counted loop's long run; its short run has one.
constexpr int64_t kCountedIterations = 11;

}  // namespace

std::vector<BenchCase> ComponentCases(const host::AddinLibrary& library,
                                      const std::string& logFolder) {
  std::vector<BenchCase> cases;
  // The lambda passed as run takes auto&, so storing it twice converts it to two std::function
  // types, one for benchmark::State and one for CountedLoop. Both are copies, which is why large
  // texts are captured by shared_ptr.
  const auto add = [&cases](const char* name, Clock clock, auto run) {
    cases.push_back({name, clock, true, run, run});
  };
  // The clock is only a filler here: RegisterTimedCases skips an untimed case before it looks at
  // the clock.
  const auto addCounted = [&cases](const char* name, auto run) {
    cases.push_back({name, Clock::kProcessorMicroseconds, false, run, run});
  };
  constexpr Clock kNs = Clock::kProcessorNanoseconds;
  constexpr Clock kUs = Clock::kProcessorMicroseconds;
  constexpr Clock kWallUs = Clock::kWallMicroseconds;

  add(kEmptyCall, kNs, [&library](auto& state) {
    EmptyCall call(library);
    TimeCalls(state, call);
  });
  add(kLineWidth, kNs, [&library](auto& state) {
    ScalarCall call(library, ScalarCall::Method::kGetLineWidth);
    TimeCalls(state, call);
  });
  add(kOpenShiftUntraced, kNs, [&library](auto& state) {
    ScalarCall call(library, ScalarCall::Method::kOpenShift);
    TimeCalls(state, call);
  });

  for (const auto& [name, floorName, method] :
       {std::tuple{kDataKkt, kDataKktFloor, DocumentCall::Method::kGetDataKKT},
        std::tuple{kParameters, kParametersFloor, DocumentCall::Method::kGetParameters}}) {
    // The init capture copies the structured binding into an ordinary member, since capturing a
    // binding directly is not portable before C++20.
    add(name, kNs, [&library, method = method](auto& state) {
      DocumentCall call(library, method);
      TimeCalls(state, call);
    });
    add(floorName, kNs, [&library, method = method](auto& state) {
      // One real call supplies the document, so the floor copies exactly as many bytes as the
      // component hands over. The temporary DocumentCall is gone before the loop starts.
      HandOverFloor floor(DocumentCall(library, method).Document());
      if (floor.empty()) {
        state.SkipWithError("the call handed over no document to copy");
        return;
      }
      TimeCalls(state, floor);
    });
  }

  for (const ReceiptSize& size : kReceiptSizes) {
    // size is captured by value, whereas the library and folder are captured by reference and must
    // still exist when the case runs.
    add(size.measurement, kWallUs, [&library, &logFolder, size](auto& state) {
      TimeTracedReceipt(state, library, logFolder, size.characters, 0);
    });
    add(size.floor, kWallUs, [&library, &logFolder, size](auto& state) {
      TimeAppendFloor(state, library, logFolder, size.characters, &AppendLocked);
    });
    // The unlocked floor exists for one size only, so it is added in a single pass of this loop.
    if (size.characters == kKiB) {
      add(kUnlockedFloor, kWallUs, [&library, &logFolder](auto& state) {
        TimeAppendFloor(state, library, logFolder, kKiB, &AppendOnce);
      });
    }
    // Compares addresses, not text. The 1 MiB conversion is added further down over the same
    // MixedReceipt(kMiB); adding it here too would put one name in the list twice.
    if (size.conversion == kCodePageInBuffer) continue;  // a timed case below
    const auto receipt = std::make_shared<const std::u16string>(MixedReceipt(size.characters));
    addCounted(size.conversion, [receipt](auto& state) {
      TimeWideToAnsiIntoBuffer(state, *receipt);
    });
  }

  const auto mixedText = std::make_shared<const std::u16string>(MixedReceipt(kMiB));
  add(kCodePage, kUs, [mixedText](auto& state) { TimeWideToAnsi(state, *mixedText); });
  add(kCodePageFloor, kUs, [mixedText](auto& state) { TimeTruncation(state, *mixedText); });
  const auto signedText = std::make_shared<const std::u16string>(ReceiptWithSigns(kMiB));
  // Both texts go through the same pair of loops, so the two results differ only by what the extra
  // signs cost the conversion.
  for (const auto& [name, floorName, text] :
       {std::tuple{kCodePageInBuffer, kCodePageInBufferFloor, mixedText},
        std::tuple{kCodePageSigns, kCodePageSignsFloor, signedText}}) {
    add(name, kUs, [text = text](auto& state) { TimeWideToAnsiIntoBuffer(state, *text); });
    add(floorName, kUs, [text = text](auto& state) { TimeTruncationIntoBuffer(state, *text); });
  }

  // This case and the next differ only in the log's starting size, so their ratio shows whether
  // the cost of a record depends on the length of the file.
  add(kBigLog, kWallUs, [&library, &logFolder](auto& state) {
    TimeTracedReceipt(state, library, logFolder, kTypicalReceiptChars, kBigLogBytes);
  });
  add(kEmptyLog, kWallUs, [&library, &logFolder](auto& state) {
    TimeTracedReceipt(state, library, logFolder, kTypicalReceiptChars, 0);
  });
  return cases;
}

void RegisterTimedCases(const std::vector<BenchCase>& cases, bool once) {
  for (const BenchCase& each : cases) {
    if (!each.timed) continue;
    benchmark::internal::Benchmark* timed = benchmark::RegisterBenchmark(each.name, each.time);
    // Google Benchmark reports nanoseconds by default, so only the other clocks need a unit.
    if (each.clock != Clock::kProcessorNanoseconds) timed->Unit(benchmark::kMicrosecond);
    // Without this the library would judge the case by processor time, which leaves out time spent
    // waiting, for instance on the disk or a lock.
    if (each.clock == Clock::kWallMicroseconds) timed->UseRealTime();
    if (once) timed->Iterations(1);
  }
}

// Each row holds a case, what it is compared with, the kind of goal and the limit. A time limit of
// 1.5 lets a floor of 200 ns grow to 300 ns; a throughput limit of 0.5 allows twice the floor's
// time.
std::vector<RatioRow> TimedRows() {
  std::vector<RatioRow> rows = {
      {kLineWidth, kEmptyCall, Goal::kTimeAtMost, 1.5},
      {kOpenShiftUntraced, kEmptyCall, Goal::kTimeAtMost, 1.5},
      {kDataKkt, kDataKktFloor, Goal::kTimeAtMost, 1.5},
      {kParameters, kParametersFloor, Goal::kTimeAtMost, 1.5},
  };
  for (const ReceiptSize& size : kReceiptSizes) {
    rows.push_back({size.measurement, size.floor, Goal::kTimeAtMost, 1.3});
  }
  // Here a floor is itself the measured side, which isolates the price of the lock and the look at
  // the file's end.
  rows.push_back({kReceiptSizes[0].floor, kUnlockedFloor, Goal::kTimeAtMost, 1.5});
  rows.push_back({kCodePage, kCodePageFloor, Goal::kThroughputAtLeast, 0.5});
  rows.push_back({kCodePageInBuffer, kCodePageInBufferFloor, Goal::kThroughputAtLeast, 0.5});
  rows.push_back({kCodePageSigns, kCodePageSignsFloor, Goal::kThroughputAtLeast, 0.5});
  rows.push_back({kBigLog, kEmptyLog, Goal::kTimeAtMost, 1.1});
  return rows;
}

// The goals where both sides do the same user-space work are the timed table's; the others
// are set from the counts (README, "Instructions").
std::vector<CountedRow> CountedRows() {
  // There is no row for kUnlockedFloor as in TimedRows: Callgrind counts user-space instructions,
  // and the lock's work is done in the kernel.
  std::vector<CountedRow> rows = {
      {kLineWidth, {kEmptyCall}, Goal::kTimeAtMost, 5.0},
      {kOpenShiftUntraced, {kEmptyCall}, Goal::kTimeAtMost, 6.0},
      {kDataKkt, {kDataKktFloor}, Goal::kTimeAtMost, 1.5},
      {kParameters, {kParametersFloor}, Goal::kTimeAtMost, 1.5},
  };
  for (const ReceiptSize& size : kReceiptSizes) {
    const double limit = size.characters == kKiB ? 3.2 : 2.0;
    // The floor has two parts, the append and the conversion of the same document, because the
    // append floor writes a finished record and converts nothing.
    rows.push_back({size.measurement, {size.floor, size.conversion}, Goal::kTimeAtMost, limit});
  }
  rows.push_back({kCodePage, {kCodePageFloor}, Goal::kThroughputAtLeast, 0.3});
  rows.push_back({kCodePageInBuffer, {kCodePageInBufferFloor}, Goal::kThroughputAtLeast, 0.5});
  rows.push_back({kCodePageSigns, {kCodePageSignsFloor}, Goal::kThroughputAtLeast, 0.5});
  rows.push_back({kBigLog, {kEmptyLog}, Goal::kTimeAtMost, 1.1});
  return rows;
}

// The runs of 1 and 11 iterations share the same fixed cost: if they count s + p and s + 11p,
// their difference divided by 10 is p, the cost of one iteration.
bool CountCases(const std::vector<BenchCase>& cases) {
  bool allRan = true;
  for (const BenchCase& each : cases) {
    // A first run, not counted, then the two that are.
    for (const auto& [iterations, counted] : {std::pair{int64_t{1}, false},
                                              std::pair{int64_t{1}, true},
                                              std::pair{kCountedIterations, true}}) {
      // Each run gets a new loop and the case sets itself up again. That setup stays out of the
      // count, because begin() zeroes the counters after it.
      CountedLoop loop(each.name, iterations, counted);
      each.count(loop);
      if (!loop.error().empty()) {
        std::fprintf(stderr, "orvane_bench: %s: %s\n", each.name, loop.error().c_str());
        // A failed case loses its remaining runs, but the cases after it still run, so one pass
        // prints every failing case.
        allRan = false;
        break;
      }
    }
  }
  return allRan;
}

}  // namespace orvane::bench
