// What the trace tests share: the driver methods called as the platform calls them, with a
// document of its own in every parameter; the trace properties set through the property
// slots; and the log record each method must leave, written down here on their own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "component_fixture.h"

namespace orvane::host::testing {

// The text that parameter p of every call holds: Cyrillic and Latin words over several
// lines, with a line feed, a CR LF pair and a final line feed, and the parameter's number,
// so that a log or a terminal shows which parameter it took.
std::u16string DocumentOfParameter(int param);

// The bytes the log gains from one call of method through the host: the header and CR LF,
// and for the three methods with a document that document in Windows-1251 with each line
// feed stored as CR LF, and CR LF. Empty for a method that is never logged.
std::string ExpectedLogRecord(long method);

// The parameter whose document method shows on the console, or -1 for no echo.
int EchoedParameter(long method);

// A component object as the trace tests drive it; usable in a child process too, where no
// test framework runs.
class TraceDriver {
 public:
  TraceDriver(const AddinObject& component, RecordingMemoryManager& memory);

  // Sets a property found by its English name; false if the name or the value is refused.
  bool SetFlag(std::u16string_view property, bool value);
  bool SetText(std::u16string_view property, std::u16string text);

  // Calls method through CallAsFunc when it has a result, through CallAsProc otherwise, with
  // DocumentOfParameter(p) in each parameter p; frees whatever the component handed over.
  // Answers what the slot answered.
  bool Call(long method);

 private:
  AddinObject component_;
  RecordingMemoryManager& memory_;
  std::vector<std::u16string> documents_;
};

// Whether the slot that Call chooses serves method.
bool ServedOnItsSlot(long method);

// An attached component and a fresh folder of its own for log files.
class TraceTest : public ComponentTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The whole content of a file, or nothing if there is none.
  static std::string FileBytes(const std::filesystem::path& path);
  static void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

  TraceDriver driver_{component(), memory()};
  std::filesystem::path folder_;
};

}  // namespace orvane::host::testing
