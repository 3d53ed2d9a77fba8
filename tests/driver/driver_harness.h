// What the driver tests share: a component with a recording memory manager, a call
// frame filled with a byte pattern, and a snapshot of the component's state.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "component/orvane.h"
#include "recording_memory.h"

namespace orvane::testing {

enum class Slot { kProc, kFunc };

inline const char* SlotName(Slot slot) { return slot == Slot::kProc ? "Proc" : "Func"; }

// More parameters than any method takes, so a write past a method's own count shows.
constexpr int kFrameParams = 8;
constexpr unsigned char kPattern = 0xA5;  // its type code 0xA5A5 is no type the host uses

// The result and parameters of one call, as the host passes them.
struct CallFrame {
  tVariant result;
  tVariant params[kFrameParams];

  CallFrame() {
    std::memset(&result, kPattern, sizeof result);
    std::memset(params, kPattern, sizeof params);
  }

  void SetString(int param, WCHAR_T* text) {
    params[param].pwstrVal = text;
    params[param].wstrLen = static_cast<uint32_t>(std::char_traits<char16_t>::length(text));
    params[param].vt = VTYPE_PWSTR;
  }
};

inline bool SameBytes(const tVariant& a, const tVariant& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool Call(COrvane& driver, Slot slot, long method, CallFrame& frame) {
  return slot == Slot::kProc
             ? driver.CallAsProc(method, frame.params, kFrameParams)
             : driver.CallAsFunc(method, &frame.result, frame.params, kFrameParams);
}

// Every field a driver method may change.
struct DriverState {
  bool connected;
  bool logging;
  bool outputToConsole;
  WideString equipmentType;
  WideString loggingFile;
  void* trayIcon;
  void* trayWindow;
  void* consoleOut;
  void* consoleIn;
  bool consoleOwned;

  explicit DriverState(const COrvane& driver)
      : connected(driver.connected),
        logging(driver.logging),
        outputToConsole(driver.outputToConsole),
        equipmentType(driver.equipmentType),
        loggingFile(driver.loggingFile.path()),
        trayIcon(driver.trayIcon),
        trayWindow(driver.trayWindow),
        consoleOut(driver.console.out),
        consoleIn(driver.console.in),
        consoleOwned(driver.console.owned) {}

  bool operator==(const DriverState& other) const {
    return connected == other.connected && logging == other.logging &&
           outputToConsole == other.outputToConsole && equipmentType == other.equipmentType &&
           loggingFile == other.loggingFile && trayIcon == other.trayIcon &&
           trayWindow == other.trayWindow && consoleOut == other.consoleOut &&
           consoleIn == other.consoleIn && consoleOwned == other.consoleOwned;
  }
};

// A component as the host sets it up: memory manager in hand, trace switched off.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(driver.setMemManager(&memory)); }

  RecordingMemory memory;  // outlives the component, as the host's does
  COrvane driver;
};

}  // namespace orvane::testing
