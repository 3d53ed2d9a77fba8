// What the reliability tests ask of the operating system: this program started again as a
// child, the process's memory, and the desktop notices it shows. One implementation per
// platform beside this file.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::reliability {

// This test program, started again with the given arguments and the same environment.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& arguments);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return started_; }
  // Waits for the child to end; its exit code, or -1 if it could not be started or was killed.
  int Wait();

 private:
  bool started_ = false;
  long long handle_ = 0;  // the process id, or the Windows process handle
};

// Resident memory of this process now, and its peak so far, in bytes.
size_t ResidentBytes();
size_t PeakResidentBytes();

// The desktop notices this process sends while the object lives, where a test can count
// them: on Linux through a private session bus, which DBUS_SESSION_BUS_ADDRESS names
// meanwhile. Windows shows them in the notification area, which a test cannot read.
class NoticeCounter {
 public:
  NoticeCounter();
  ~NoticeCounter();
  NoticeCounter(const NoticeCounter&) = delete;
  NoticeCounter& operator=(const NoticeCounter&) = delete;

  // Empty when the notices can be counted; otherwise why not.
  std::string failure() const;
  // The notices sent so far, once there are at least `expected` or the time is up.
  int WaitFor(int expected, std::chrono::milliseconds allowed);

 private:
  struct Bus;
  std::unique_ptr<Bus> bus_;
};

}  // namespace orvane::reliability
