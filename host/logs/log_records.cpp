#include "host/logs/log_records.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>

#include "host/logs/memory_budget.h"
#include "host/logs/visible_text.h"
#include "host/logs/xml_layout.h"
#include "host/logs/xml_reader.h"
#include "unicode/utf.h"

namespace orvane::host {
namespace {

constexpr size_t kHyphensBefore = 15;
constexpr size_t kHyphensAfter = 17;
constexpr std::string_view kDocumentMargin = "  |";
constexpr std::string_view kSpacedMargin = "  | ";

size_t LeadingHyphens(std::string_view line) {
  const size_t end = line.find_first_not_of('-');
  return end == std::string_view::npos ? line.size() : end;
}

size_t TrailingHyphens(std::string_view line) {
  const size_t last = line.find_last_not_of('-');
  return last == std::string_view::npos ? line.size() : line.size() - last - 1;
}

}  // namespace

bool IsHeaderLine(std::string_view line) {
  return line.size() > kHyphensBefore + kHyphensAfter && LeadingHyphens(line) == kHyphensBefore &&
         TrailingHyphens(line) == kHyphensAfter;
}

std::string_view HeaderTitle(std::string_view header) {
  if (header.size() < kHyphensBefore + kHyphensAfter) return {};
  return header.substr(kHyphensBefore, header.size() - kHyphensBefore - kHyphensAfter);
}

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The next line of a document as the log holds it; false once there are none left.
bool NextLine(std::string_view& bytes, std::string_view& line) {
  if (bytes.empty()) return false;
  const size_t end = bytes.find(kLineEnd);
  line = bytes.substr(0, end);
  bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + kLineEnd.size());
  return true;
}

}  // namespace

namespace {

// A document up to this size is given room for its most bytes in UTF-8 without counting
// them first: three times its size.
constexpr size_t kUncountedDocument = 64 * 1024;

// Writes the document's text at `out`, which has room for MostDecodedBytes of its bytes and
// the decoding's slack; returns the end of what it wrote.
char* WriteDocumentText(const LogRecord& record, char* out) {
  std::string_view bytes = record.documentBytes;
  bool first = true;
  for (std::string_view line; NextLine(bytes, line); first = false) {
    if (!first) *out++ = '\n';
    out = DecodeLogText(line, record.encoding, Decoding::kText, out);
  }
  return out;
}

}  // namespace

// Decoded into room made once for the whole document.
std::string DocumentText(const LogRecord& record) {
  const size_t most = MostDecodedBytes(record.documentBytes, record.encoding);
  std::string text(most + kDecodingSlack, '\0');
  text.resize(static_cast<size_t>(WriteDocumentText(record, text.data()) - text.data()));
  return text;
}

std::string_view DocumentText(const LogRecord& record, std::string& room) {
  const std::string_view bytes = record.documentBytes;
  const size_t most = bytes.size() <= kUncountedDocument
                          ? kMostUtf8PerByte * bytes.size()
                          : MostDecodedBytes(bytes, record.encoding);
  if (room.size() < most + kDecodingSlack) room.resize(most + kDecodingSlack);
  const char* end = WriteDocumentText(record, room.data());
  return std::string_view(room).substr(0, static_cast<size_t>(end - room.data()));
}

size_t DocumentLineCount(const LogRecord& record) {
  size_t count = 0;
  std::string_view bytes = record.documentBytes;
  for (std::string_view line; NextLine(bytes, line);) ++count;
  return count;
}

namespace {

// What is printed, gathered in a block and handed on whole: the decoding writes straight
// into it, and the stream's buffer (or a string held back) is called once a block, not once
// a piece. A stream that refuses the block is left failed, and is given nothing more.
class BlockOutput {
 public:
  explicit BlockOutput(std::ostream& out) : out_(&out) {}
  explicit BlockOutput(std::string& held) : held_(&held) {}
  ~BlockOutput() { Flush(); }
  BlockOutput(const BlockOutput&) = delete;
  BlockOutput& operator=(const BlockOutput&) = delete;

  void Append(std::string_view text) {
    while (!text.empty()) {
      const size_t piece = std::min(text.size(), kBlock);
      char* const at = Room(piece);
      std::memcpy(at, text.data(), piece);
      used_ += piece;
      text.remove_prefix(piece);
    }
  }

  // The log's bytes decoded, their control characters shown.
  void AppendShownBytes(std::string_view bytes, LogEncoding encoding) {
    constexpr size_t kMostIn = (kBlock - kDecodingSlack) / kMostUtf8PerByte;
    while (!bytes.empty()) {
      std::string_view piece = bytes.substr(0, kMostIn);
      // UTF-8 is cut between characters, lest one cut in two read as two malformed ones.
      if (encoding == LogEncoding::kUtf8 && piece.size() < bytes.size()) {
        piece = piece.substr(0, std::max<size_t>(WholeCharactersSize(piece), 1));
      }
      char* const at = Room(kMostUtf8PerByte * piece.size() + kDecodingSlack);
      used_ = static_cast<size_t>(DecodeLogText(piece, encoding, Decoding::kShown, at) - block_);
      bytes.remove_prefix(piece.size());
    }
  }

  // UTF-8 with its control characters shown, cut only between characters.
  void AppendShownText(std::string_view utf8) {
    constexpr size_t kMostIn = kBlock / kMostShownPerByte;
    while (!utf8.empty()) {
      size_t size = std::min(utf8.size(), kMostIn);
      while (size < utf8.size() && size > 1 && IsContinuation(utf8[size])) --size;
      char* const at = Room(kMostShownPerByte * size);
      used_ = static_cast<size_t>(WriteVisibleText(utf8.substr(0, size), at) - block_);
      utf8.remove_prefix(size);
    }
  }

  void Flush() {
    if (held_ != nullptr) {
      held_->append(block_, used_);
    } else if (used_ > 0 && *out_ &&
               out_->rdbuf()->sputn(block_, static_cast<std::streamsize>(used_)) !=
                   static_cast<std::streamsize>(used_)) {
      out_->setstate(std::ios::badbit);
    }
    used_ = 0;
  }

 private:
  static constexpr size_t kBlock = 16 * 1024;

  static bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

  // Room for `size` bytes, at most a block, handing on what is there first when it lacks it.
  char* Room(size_t size) {
    if (kBlock - used_ < size) Flush();
    return block_ + used_;
  }

  std::ostream* out_ = nullptr;
  std::string* held_ = nullptr;
  size_t used_ = 0;
  char block_[kBlock];
};

// A document's line behind the margin: a space between them unless the line is empty.
void PrintMargin(bool emptyLine, BlockOutput& out) {
  out.Append(emptyLine ? kDocumentMargin : kSpacedMargin);
}

void PrintDocumentLines(const LogRecord& record, BlockOutput& out) {
  std::string_view bytes = record.documentBytes;
  for (std::string_view line; NextLine(bytes, line);) {
    PrintMargin(line.empty(), out);
    out.AppendShownBytes(line, record.encoding);
    out.Append("\n");
  }
}

void PrintLaidOutLine(std::string_view line, BlockOutput& out) {
  PrintMargin(line.empty(), out);
  out.AppendShownText(line);
  out.Append("\n");
}

// A document up to this size is laid out as it is read, and its lines are held until it
// proves well-formed; a larger one is read twice, first laid out to nowhere, to know that it
// is well-formed and that its layout fits its budget, then laid out straight to the output,
// so that its lines are never held.
constexpr size_t kLargestHeldDocument = 1 << 20;

// The document laid out, true, when it is XML; otherwise false and why not. A document whose
// layout takes more than its budget runs out of memory (std::bad_alloc) before a line of it
// is printed.
bool LaidOutAsXml(const LogRecord& record, const LogView& view, BlockOutput& out,
                  std::string& problem) {
  const std::string text = DocumentText(record);
  const size_t margin = kSpacedMargin.size();
  const size_t width = view.width > margin ? view.width - margin : 0;
  const auto layOut = [&text, width](const LineTaker& take) {
    XmlLayout layout(width, take);
    return ReadXml(text, [&layout](const XmlPiece& piece) { layout.Take(piece); });
  };
  const auto printTo = [](BlockOutput& to) {
    return [&to](std::string_view line) { PrintLaidOutLine(line, to); };
  };
  if (text.size() <= kLargestHeldDocument) {
    std::string held;
    {
      BlockOutput heldOutput(held);
      problem = layOut(printTo(heldOutput));
    }
    if (problem.empty()) out.Append(held);
    return problem.empty();
  }
  problem = layOut([](std::string_view) {});
  if (problem.empty()) layOut(printTo(out));
  return problem.empty();
}

// The document laid out when it is XML; otherwise as written, below a note that says why not.
void PrintDocumentAsXml(const LogRecord& record, const LogView& view, BlockOutput& out) {
  std::string note;
  try {
    const MemoryBudget budget(DocumentBudget(record.documentBytes.size()));
    std::string problem;
    if (LaidOutAsXml(record, view, out, problem)) return;
    note = "not XML (" + problem + ")";
  } catch (const std::bad_alloc&) {
    note = "too large to lay out (its layout would take more than " +
           std::to_string(kDocumentBudgetPerByte) + " times its " +
           std::to_string(record.documentBytes.size()) + " bytes, or more memory than there is)";
  }
  out.Append("  ! ");
  out.AppendShownText(note);
  out.Append(", shown as written\n");
  PrintDocumentLines(record, out);
}

}  // namespace

void PrintLogRecord(const LogRecord& record, size_t number, const LogView& view,
                    std::ostream& out) {
  BlockOutput output(out);
  if (record.header.empty()) {
    output.Append("text outside a record:\n");
  } else {
    char digits[24];
    const char* const end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    output.Append("record ");
    output.Append(std::string_view(digits, static_cast<size_t>(end - digits)));
    output.Append(view.numberedFromEnd ? " from the end: " : ": ");
    output.AppendShownText(record.header);
    output.Append("\n");
  }
  if (record.unended) {
    output.Append("  ! the log ends inside this record: it is incomplete, and may still be "
                  "being written\n");
  }
  if (view.xml && !record.header.empty() && !record.documentBytes.empty() && !record.unended) {
    PrintDocumentAsXml(record, view, output);
  } else {
    PrintDocumentLines(record, output);
  }
}

void PrintRecordCount(size_t count, std::ostream& out) { out << "records: " << count << "\n"; }

}  // namespace orvane::host
