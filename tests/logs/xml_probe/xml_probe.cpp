// Reads document files as `check` reads them (their encoding, then the XML reader) and writes
// what an application would be handed, one JSON line a file, for a script to compare with
// another parser's: whether the file is well-formed (and why not), and its elements,
// attributes and character data in order. Usage: xml_probe OUTPUT FILE...
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "host/logs/files.h"
#include "host/logs/xml_encoding.h"
#include "host/logs/xml_reader.h"

namespace orvane::host {
namespace {

void AppendJsonString(std::string_view text, std::string& out) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

// ["start", name, [[name, value], ...]], ["end", name] and ["text", characters], the
// characters of adjacent text and CDATA joined as one.
class Events {
 public:
  void Take(const XmlPiece& piece) {
    using Kind = XmlPiece::Kind;
    if (piece.kind == Kind::kText || piece.kind == Kind::kCData) {
      text_ += XmlText(piece);
      return;
    }
    if (piece.kind == Kind::kStartTag || piece.kind == Kind::kEmptyTag) {
      Start("start", piece.name);
      events_ += ",[";
      bool first = true;
      for (const XmlAttribute& attribute : piece.attributes) {
        if (!first) events_ += ',';
        first = false;
        events_ += '[';
        AppendJsonString(attribute.name, events_);
        events_ += ',';
        AppendJsonString(XmlValue(attribute), events_);
        events_ += ']';
      }
      events_ += "]]";
    }
    if (piece.kind == Kind::kEndTag || piece.kind == Kind::kEmptyTag) {
      Start("end", piece.name);
      events_ += ']';
    }
  }

  std::string Json(const std::string& problem) {
    FlushText();
    std::string line = "{\"problem\":";
    AppendJsonString(problem, line);
    line += ",\"events\":[" + events_ + "]}\n";
    return line;
  }

 private:
  void Start(const char* kind, std::string_view name) {
    FlushText();
    if (!events_.empty()) events_ += ',';
    events_ += std::string("[\"") + kind + "\",";
    AppendJsonString(name, events_);
  }

  void FlushText() {
    if (text_.empty()) return;
    if (!events_.empty()) events_ += ',';
    events_ += "[\"text\",";
    AppendJsonString(text_, events_);
    events_ += ']';
    text_.clear();
  }

  std::string events_;
  std::string text_;
};

}  // namespace
}  // namespace orvane::host

int main(int argc, char** argv) {
  using namespace orvane::host;
  if (argc < 2) return 2;
  std::ofstream out(argv[1], std::ios::binary);
  for (int i = 2; i < argc; ++i) {
    std::string text;
    if (ReadFileBytes(argv[i], text)) return 2;
    std::string problem = DecodeXmlFile(text);
    Events events;
    if (problem.empty()) {
      problem = ReadXml(text, [&events](const XmlPiece& piece) { events.Take(piece); });
    }
    out << events.Json(problem);
  }
  return out.good() ? 0 : 1;
}
