// What the reliability tests ask of the operating system: this program started again as a
// child, and the process's memory. One implementation per platform beside this file.
#pragma once

#include <cstddef>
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

}  // namespace orvane::reliability
