// Writers that append to one log file at once, and the check of what they left there. A
// writer is one component object, in this process or in a child; each record carries a
// PrintTextDocument document that names its writer and number, up to 1 MiB long.
#pragma once

#include <string>

#include "host/platform/addin.h"
#include "host/platform/session.h"

namespace orvane::reliability {

// The document of a writer's record-th record, and the bytes its log record must have.
std::u16string DocumentOf(int writer, int record);
std::string LogRecordOf(int writer, int record);

// One object of library, logging to path, prints `records` documents. False if any call
// failed or the object could not be made.
bool AppendRecords(const host::AddinLibrary& library, const std::string& path, int writer,
                   int records);
// The same on an object of session's, which goes on logging to path.
bool AppendRecordsWith(host::Session& session, const std::string& path, int writer, int records);

// Turns the object's logging to path on.
bool StartLogging(const host::AddinObject& object, const std::string& path);
// Prints the writer's record-th document through session's object; false if the call failed.
bool AppendRecord(host::Session& session, int writer, int record);

// Reads the log: empty when it holds exactly `records` intact records of each of `writers`
// writers, each writer's in order; otherwise what is wrong, with the offset.
std::string LogProblem(const std::string& path, int writers, int records);

// The child side: `--append-records <path> <writer> <records>`, run from main().
inline constexpr const char* kAppendRecordsFlag = "--append-records";
int AppendRecordsMain(int argc, char** argv);

}  // namespace orvane::reliability
