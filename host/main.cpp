// orvane-host: plays the platform against a component library from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/info.h"

namespace {

constexpr char kUsage[] =
    "usage: orvane-host info LIBRARY   describe the component as the platform sees it\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace orvane::host;
  const std::vector<std::string> arguments = Utf8Arguments(argc, argv);
  UseUtf8Output();
  if (arguments.size() == 3 && arguments[1] == "info") {
    return PrintInfo(arguments[2], std::cout, std::cerr);
  }
  std::cerr << kUsage;
  return 2;
}
