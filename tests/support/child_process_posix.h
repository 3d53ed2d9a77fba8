// Child processes for tests that need a process of their own: another user, another
// session, no terminal. The child runs a function and leaves with its result at once
// (no exit handlers, no test framework), so it must report through its exit code.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace orvane::testing {

using ChildBody = std::function<int()>;

// Forks; the child runs body and exits with its result. -1 if the fork failed.
pid_t StartChild(const ChildBody& body);

// The child's exit code once it has ended within the time allowed (128 + the signal's number
// if a signal ended it); nullopt if it was still running, in which case it is killed.
std::optional<int> WaitForChild(pid_t child, std::chrono::milliseconds allowed);

// StartChild, then WaitForChild.
std::optional<int> RunInChild(const ChildBody& body, std::chrono::milliseconds allowed);

// The exit code of a waitpid status, 128 + the signal's number for a child a signal ended.
int ExitCodeOf(int status);

// Appends to text what a child's output (a pipe or a terminal) gives within the time
// allowed; false once nothing more can come from it.
bool ReadOutputFor(int output, std::chrono::milliseconds allowed, std::string& text);

}  // namespace orvane::testing
