// What the trace tests share: a temporary folder of their own, the bytes of a file, and a
// recorder put in place of the notice that the log writer shows when it cannot store a record.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "trace/testing.h"
#include "trace/trace.h"

namespace orvane::testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("orvane-trace-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// One notice as the log writer asked for it.
struct Balloon {
  void* window;
  void* icon;
  WideString text;
};

// Records the log writer's notices instead of showing them, while it exists.
class BalloonRecorder {
 public:
  BalloonRecorder() : previous_(ReplaceTrayBalloonForTesting(&Record)) { shown().clear(); }
  ~BalloonRecorder() { ReplaceTrayBalloonForTesting(previous_); }
  static std::vector<Balloon>& shown() {
    static std::vector<Balloon> balloons;
    return balloons;
  }

 private:
  static void Record(void* window, void* icon, WideView text) {
    shown().push_back({window, icon, WideString(text)});
  }
  TrayBalloonFunction previous_;
};

constexpr WideView kLogAccessNotice = u"Ошибка доступа к лог файлу.";

}  // namespace orvane::testing
