#include "host/commands/demo_command.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "host/commands/component_run.h"
#include "host/logs/files.h"
#include "host/logs/log_records.h"
#include "host/logs/log_stream.h"
#include "host/platform/values.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

namespace fs = std::filesystem;

constexpr char kDevice[] = "s:demo";
constexpr char kLogName[] = "demo.log";
constexpr char kFolderPrefix[] = "orvane-demo-";
constexpr int kFolderAttempts = 100;
// The session's traced operations: OpenShift, the receipt, the text, the cash, CloseShift.
constexpr size_t kExpectedRecords = 5;
constexpr size_t kShownCharacters = 48;

// A check package as an application sends it: numbers without trailing zeros, a position
// of two, paid partly by card and in cash with change (224.80 due, 50 by card, 200 in cash).
constexpr char kReceipt[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<CheckPackage>\n"
    "<Parameters CashierName=\"Иванова А. А.\" OperationType=\"1\" TaxationSystem=\"0\"/>\n"
    "<Positions>\n"
    "<FiscalString Name=\"Хлеб ржаной\" Quantity=\"1\" PriceWithDiscount=\"45\"\n"
    " AmountWithDiscount=\"45\" VATRate=\"10\" VATAmount=\"4.09\" PaymentMethod=\"4\"\n"
    " CalculationSubject=\"1\"/>\n"
    "<FiscalString Name=\"Молоко 3,2%\" Quantity=\"2\" PriceWithDiscount=\"89.9\"\n"
    " AmountWithDiscount=\"179.8\" VATRate=\"10\" VATAmount=\"16.35\" PaymentMethod=\"4\"\n"
    " CalculationSubject=\"1\"/>\n"
    "</Positions>\n"
    "<Payments Cash=\"200\" ElectronicPayment=\"50\" PrePayment=\"0\" PostPayment=\"0\""
    " Barter=\"0\"/>\n"
    "</CheckPackage>";
constexpr char kText[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Document>\n"
    "<Positions>\n"
    "<TextString Text=\"Спасибо за покупку!\"/>\n"
    "<TextString Text=\"Ждём вас снова.\"/>\n"
    "</Positions>\n"
    "</Document>";

struct DemoStep {
  const char* method;
  std::vector<std::string> arguments;
};

std::vector<DemoStep> CashierSession(const std::string& logPath) {
  const std::string none = "empty";
  return {
      {"Connect", {kDevice}},
      {"GetVersion", {}},
      {"GetDescription", {none, none, none, none, none, none, none}},
      {"SetParameters", {"s:Logging", "b:true"}},
      {"SetParameters", {"s:LoggingFile", "s:" + logPath}},
      // The console echo would wait for Enter; the demo runs unattended.
      {"SetParameters", {"s:OutputToConsole", "b:false"}},
      {"OpenShift", {kDevice, none, none, none, none}},
      {"CheckFiscalization",
       {kDevice, "b:false", std::string("s:") + kReceipt, none, none, none, none}},
      {"PrintTextDocument", {kDevice, std::string("s:") + kText}},
      {"PrintCheckDepositExcavation", {kDevice, none, "i:500"}},
      {"CloseShift", {kDevice, none, none, none, none}},
      {"Disconnect", {kDevice}},
  };
}

// The first line of a text, cut to a few characters.
std::string Shortened(const std::string& text) {
  const std::string_view line = std::string_view(text).substr(0, text.find('\n'));
  const size_t cut = CodePointOffset(line, kShownCharacters);
  if (cut == text.size()) return text;
  return std::string(line.substr(0, cut)) + "…";
}

// A copied value area keeps all its bytes, so any write into it shows.
bool Written(const Variant& before, const Variant& after) {
  return before.vt != after.vt || before.cbElements != after.cbElements ||
         std::memcmp(&before.value, &after.value, sizeof(ValueArea)) != 0;
}

// One step, printed on one line: its arguments, the slot's answer, the result and the
// parameters the call wrote. Errors only for a step the host could not make.
std::optional<CommandError> RunStep(AttachedComponent& component, const DemoStep& step,
                                    std::ostream& out, bool& answer) {
  std::vector<Argument> arguments(step.arguments.size());
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (auto error = ParseArgument(step.arguments[i], arguments[i])) return error;
  }
  MethodEntry method{};
  if (auto error = FindMethodEntry(component.object(), step.method, method)) return error;
  ParameterArray params(method.paramCount, component.memory());
  if (auto error = FillParameters(component.object(), method, arguments, params)) return error;
  const std::vector<Variant> before(params.data(), params.data() + params.size());
  Variant result = EmptyVariant();
  answer = CallMethod(component.object(), method, result, params);

  out << step.method;
  for (const std::string& argument : step.arguments) out << " " << Shortened(argument);
  out << " -> " << SlotName(method) << " " << (answer ? "true" : "false");
  if (method.function) out << "; result " << Shortened(Describe(result));
  for (long index = 0; index < params.size(); ++index) {
    if (Written(before[index], params[index])) {
      out << "; " << index << ": " << Shortened(Describe(params[index]));
    }
  }
  out << "\n";
  component.memory().ReleaseVariant(result);
  return std::nullopt;
}

CommandError FolderError(const fs::path& folder, const std::error_code& status) {
  return {kExitFailure, "cannot make the log folder " + folder.u8string() + ": " +
                            status.message()};
}

// A folder of this run's own, made anew: a fixed name in the shared temporary folder could be
// made beforehand by another user, with the log file in it a link to one of ours.
std::optional<CommandError> MakeFreshFolder(fs::path& folder) {
  std::error_code status;
  const fs::path temporary = fs::temp_directory_path(status);
  if (status) {
    return CommandError{kExitFailure, "cannot find the temporary folder (TMPDIR, TMP or TEMP): " +
                                          status.message()};
  }
  std::mt19937 names(std::random_device{}());
  for (int attempt = 0; !status && attempt < kFolderAttempts; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(names()));
    folder = temporary / (std::string(kFolderPrefix) + suffix);
    if (fs::create_directory(folder, status)) return std::nullopt;
  }
  if (!status) status = std::make_error_code(std::errc::file_exists);
  return FolderError(folder, status);
}

std::optional<CommandError> PrepareLog(const std::vector<std::string>& arguments, fs::path& log) {
  fs::path folder;
  if (arguments.size() > 1) {
    folder = fs::u8path(arguments[1]);
    std::error_code status;
    fs::create_directories(folder, status);
    if (status) return FolderError(folder, status);
  } else if (auto error = MakeFreshFolder(folder)) {
    return error;
  }
  log = folder / kLogName;
  return std::nullopt;
}

// The records appended past `offset`: earlier runs' records stay in the file untouched.
std::optional<CommandError> PrintAppendedRecords(const fs::path& log, uintmax_t offset,
                                                 std::ostream& out) {
  // A FIFO in the log's place has taken no record, and reading it would wait for a writer.
  if (NamesSpecialFile(log.u8string())) {
    return CommandError{kExitFailure, "cannot read back " + log.u8string() +
                                          ": it is not a plain file (a FIFO or a device)"};
  }
  out << "log " << log.u8string() << ":\n";
  size_t count = 0;
  const RecordSink print = [&](const LogRecord& record, size_t number) {
    if (number > 0) ++count;
    PrintLogRecord(record, number, LogView{}, out);
    return static_cast<bool>(out);
  };
  if (auto error = ReadLogRecords(log.u8string(), print, {offset})) return Unreadable(*error);
  if (!out) return OutputFailed();
  PrintRecordCount(count, out);
  if (count != kExpectedRecords) {
    return CommandError{kExitFailure, "the log got " + std::to_string(count) + " records, not " +
                                          std::to_string(kExpectedRecords)};
  }
  return std::nullopt;
}

}  // namespace

int RunDemo(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const auto fail = [&err](const CommandError& error) { return ReportError(error, err); };
  fs::path log;
  if (auto error = PrepareLog(arguments, log)) return fail(*error);
  std::error_code status;
  const uintmax_t size = fs::exists(log, status) ? fs::file_size(log, status) : 0;
  const uintmax_t offset = status ? 0 : size;

  std::vector<std::string> refused;
  {
    AttachedComponent component(arguments[0]);
    if (component.error()) return fail(*component.error());
    out << "library: " << arguments[0] << "\n";
    for (const DemoStep& step : CashierSession(log.u8string())) {
      bool answer = false;
      if (auto error = RunStep(component, step, out, answer)) return fail(*error);
      if (!answer) refused.push_back(step.method);
    }
    if (auto error = component.CheckNoBlocksLeft()) return fail(*error);
  }
  if (auto error = PrintAppendedRecords(log, offset, out)) return fail(*error);
  if (!refused.empty()) return fail({kExitFailure, refused.front() + " answered false"});
  return kExitSuccess;
}

}  // namespace orvane::host
