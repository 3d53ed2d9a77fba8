// Two console echoes in a row, for the test that runs this program at a terminal: the first
// shows a document of two lines, the second shows whether the first left typed keys behind.
#include "trace/trace.h"

int main() {
  orvane::ConsoleHandles console;
  orvane::EchoToConsole(console, u"Чек\nИтого");
  orvane::EchoToConsole(console, u"second");
  orvane::ReleaseEchoConsole(console);
  return 0;
}
