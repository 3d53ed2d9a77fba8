// Values typed on the command line, for method parameters and property values:
//   s:TEXT        a string (everything after "s:", which may be empty)
//   f:PATH        a string: the text of a UTF-8 file (a leading byte-order mark is dropped)
//   b:true        b:false    a boolean
//   i:NUMBER      a 16-bit integer, -32768 to 32767
//   empty         no value
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/commands/command_error.h"
#include "host/platform/abi.h"

namespace orvane::host {

struct Argument {
  VariantType type = kEmpty;
  bool flag = false;
  int16_t number = 0;
  std::u16string text;

  // A value record of the argument. A string record points into `text`, so the argument
  // must outlive the record.
  Variant ToVariant();
};

// The argument a spelling stands for, or the error: a usage error for a bad spelling, a
// failure for a file that cannot be read.
std::optional<CommandError> ParseArgument(const std::string& spelling, Argument& argument);

// Why a second path where a command takes one (`what`, "file" say) is refused. Most often
// it is a path with a space, which the shell splits unless it is quoted: say so.
std::string SecondPathRefused(const std::string& what, const std::string& first,
                              const std::string& second);

// A whole number an option takes (a count, a width): digits only, or none.
std::optional<size_t> ParseWholeNumber(const std::string& digits);

}  // namespace orvane::host
