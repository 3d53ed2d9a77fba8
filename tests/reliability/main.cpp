// The reliability tests, and the same program as a child that appends log records.
#include <gtest/gtest.h>

#include <cstring>

#include "log_writers.h"
#if !defined(_WIN32)
#include "log_faults_posix.h"
#endif

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], orvane::reliability::kAppendRecordsFlag) == 0) {
    return orvane::reliability::AppendRecordsMain(argc, argv);
  }
#if !defined(_WIN32)
  if (argc > 1 && std::strcmp(argv[1], orvane::reliability::kAppendUnderFaultsFlag) == 0) {
    return orvane::reliability::AppendUnderFaultsMain(argc, argv);
  }
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
