/*
 * Makes a run of driver calls with a mark after each, and separately builds the screen text they
 * should leave. Both loops must keep the same order and marks, or the comparison fails. Documents
 * and real output pass through one filter, so carriage returns cannot tell them apart.
 */
#include "trace_terminal.h"

#include <cstdio>

#include "expected_tables.h"
#include "host/platform/session.h"
#include "trace_fixture.h"
#include "unicode/utf.h"

namespace orvane::host::testing {

namespace {

// A control sequence: ESC [, parameter and intermediate bytes, and one final byte.
bool IsFinalByte(char c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

std::string ReturnMark(long method) { return "[" + std::to_string(method) + "]"; }

int CallEveryMethod(const AddinLibrary& library, bool consoleOutput) {
  Session session(library);
  if (!session.IsOpen() || !session.Attach()) return 2;
  TraceDriver driver(session.object(), session.memory());
  if (!driver.SetFlag(u"Logging", false) || !driver.SetFlag(u"OutputToConsole", consoleOutput)) {
    return 3;
  }
  int wrongAnswers = 0;
  for (long method = 0; method < kMethodCount; ++method) {
    // A wrong answer is only counted, so later calls still leave their marks.
    if (driver.Call(method) != ServedOnItsSlot(method)) ++wrongAnswers;
    std::fputs(ReturnMark(method).c_str(), stdout);
    // Unflushed, a mark without a line feed could appear after the next document.
    std::fflush(stdout);
  }
  return wrongAnswers == 0 ? 0 : 1;
}

std::string ExpectedScreen(bool consoleOutput) {
  std::string screen;
  for (long method = 0; method < kMethodCount; ++method) {
    const int param = EchoedParameter(method);
    if (consoleOutput && param >= 0) {
      screen += ScreenText(ToUtf8(DocumentOfParameter(param)));
      screen += kPrompt;
      screen += kEnterMark;
      screen += '\n';
    }
    screen += ReturnMark(method);
  }
  return screen;
}

std::string ScreenText(std::string_view output) {
  std::string text;
  for (size_t i = 0; i < output.size(); ++i) {
    if (output[i] == '\x1B' && i + 1 < output.size() && output[i + 1] == '[') {
      // Skips ESC and [ together, as [ (0x5B) would itself pass for a final byte. In ESC[?25lA, i
      // goes from 0 to 2, stops at l (5), and the for loop moves on to A.
      i += 2;
      while (i < output.size() && !IsFinalByte(output[i])) ++i;
    } else if (output[i] != '\r') {
      text += output[i];
    }
  }
  return text;
}

}  // namespace orvane::host::testing
