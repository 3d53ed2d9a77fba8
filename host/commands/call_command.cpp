/*
 * Carries out one method call: parses the words into a CallRequest, attaches a component, applies
 * the property settings, fills the parameters, calls the slot and prints what came back. The
 * request is parsed in full before the library loads, so a misspelled argument runs none of the
 * library's code. RunCall owns the request throughout, because string records in the parameters
 * point into its texts.
 */
#include "host/commands/call_command.h"

#include <optional>

#include "host/commands/arguments.h"
#include "host/commands/component_run.h"
#include "host/platform/values.h"

namespace orvane::host {
namespace {

struct PropertySetting {
  std::string name;
  Argument value;
};

struct CallRequest {
  std::string library;
  std::vector<PropertySetting> settings;
  std::string method;
  std::vector<Argument> arguments;
};

constexpr char kSetOption[] = "--set";

// Reads the words in a fixed order: library, --set pairs, method, arguments. A --set after the
// method name is taken as an argument and fails as a bad one.
std::optional<CommandError> ParseRequest(const std::vector<std::string>& words,
                                         CallRequest& request) {
  const auto usage = [](const std::string& why) {
    return CommandError{kExitUsage, why + " (see orvane-host call --help)"};
  };
  size_t at = 0;
  if (at == words.size()) return usage("no library given");
  request.library = words[at++];
  while (at < words.size() && words[at] == kSetOption) {
    if (++at == words.size()) return usage("--set needs NAME=VALUE");
    const std::string& setting = words[at++];
    // The first equals sign splits the setting, so the value may hold more of them: Title=s:a=b
    // gives the name Title and the value s:a=b.
    const size_t equals = setting.find('=');
    if (equals == std::string::npos || equals == 0) return usage("--set needs NAME=VALUE");
    PropertySetting parsed{setting.substr(0, equals), {}};
    if (auto error = ParseArgument(setting.substr(equals + 1), parsed.value)) return error;
    request.settings.push_back(std::move(parsed));
  }
  if (at == words.size()) return usage("no method given");
  request.method = words[at++];
  for (; at < words.size(); ++at) {
    Argument argument;
    if (auto error = ParseArgument(words[at], argument)) return error;
    request.arguments.push_back(std::move(argument));
  }
  return std::nullopt;
}

std::string Typed(const Variant& value) {
  return "vt " + std::to_string(value.vt) + " " + Describe(value);
}

// Runs the request on an attached object; the slot's answer, or the error that stopped it.
std::optional<CommandError> Call(AttachedComponent& component, CallRequest& request,
                                 std::ostream& out, bool& answer) {
  const AddinObject object = component.object();
  for (PropertySetting& setting : request.settings) {
    if (auto error = SetPropertyByName(object, setting.name, setting.value)) return error;
  }
  MethodEntry method{};
  if (auto error = FindMethodEntry(object, request.method, method)) return error;
  ParameterArray params(method.paramCount, component.memory());
  if (auto error = FillParameters(object, method, request.arguments, params)) {
    // FillParameters says only "the method", so its name is added here.
    return CommandError{error->exitCode, request.method + ": " + error->message};
  }
  Variant result = EmptyVariant();
  answer = CallMethod(object, method, result, params);
  out << SlotName(method) << ": " << (answer ? "true" : "false") << "\n";
  if (method.function) out << "result: " << Typed(result) << "\n";
  for (long index = 0; index < params.size(); ++index) {
    out << "param " << index << ": " << Typed(params[index]) << "\n";
  }
  // Released after printing and before RunCall counts the live blocks; no early return between the
  // call and this line can skip it.
  component.memory().ReleaseVariant(result);
  return std::nullopt;
}

}  // namespace

int RunCall(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const auto fail = [&err](const CommandError& error) { return ReportError(error, err); };
  CallRequest request;
  if (auto error = ParseRequest(arguments, request)) return fail(*error);
  AttachedComponent component(request.library);
  if (component.error()) return fail(*component.error());
  bool answer = false;
  if (auto error = Call(component, request, out, answer)) return fail(*error);
  // The parameter array went out of scope when Call returned, so it is gone before this count. The
  // check precedes the answer test: a call that answers false and also leaves blocks reports the
  // blocks.
  if (auto error = component.CheckNoBlocksLeft()) return fail(*error);
  if (!answer) {
    return fail({kExitFailure, request.method + ": the slot answered false"});
  }
  return kExitSuccess;
}

}  // namespace orvane::host
