// The reliability tests, and the same program as a child that appends log records.
#include <gtest/gtest.h>

#include <cstring>

#include "log_writers.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], orvane::reliability::kAppendRecordsFlag) == 0) {
    return orvane::reliability::AppendRecordsMain(argc, argv);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
