// The XML reader and layout behind `orvane-host log --xml`: what well-formed documents look
// like laid out, what makes a document not well-formed, and that no input crashes the reader
// or makes it loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/logs/xml_layout.h"
#include "host/logs/xml_reader.h"

namespace orvane::host {
namespace {

using Lines = std::vector<std::string>;

// A document read and laid out as `log --xml` does it: its lines when it is well-formed,
// else none and what is wrong.
struct LaidOutDocument {
  std::string problem;
  Lines lines;
  bool wellFormed() const { return problem.empty(); }
};

LaidOutDocument LayOut(std::string_view document, size_t width) {
  LaidOutDocument laidOut;
  XmlLayout layout(width, [&laidOut](std::string_view line) { laidOut.lines.emplace_back(line); });
  laidOut.problem = ReadXml(document, [&layout](const XmlPiece& piece) { layout.Take(piece); });
  if (!laidOut.wellFormed()) laidOut.lines.clear();
  return laidOut;
}

size_t Columns(const std::string& line) {
  size_t columns = 0;
  for (char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

struct LaidOut {
  const char* name;
  std::string document;
  size_t width;
  Lines lines;
};

const LaidOut kLaidOut[] = {
    {"a receipt on one line, as the platform hands it over",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Receipt Cashier=\"Иванова А. А.\">"
     "<Item Name=\"Хлеб\" Price=\"45.00\"/><Payment Cash=\"300.00\"/></Receipt>",
     0,
     {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<Receipt Cashier=\"Иванова А. А.\">",
      "  <Item Name=\"Хлеб\" Price=\"45.00\"/>", "  <Payment Cash=\"300.00\"/>", "</Receipt>"}},
    {"text, references, CDATA, comments and instructions stay as written",
     "<!-- before --><?style x?><r a='1'  b = \"&amp;&#x41;\">"
     "<n>A &lt; B</n><e></e><![CDATA[<raw> & ]]><!--in--><?pi?></r>",
     0,
     {"<!-- before -->", "<?style x?>", "<r a='1' b=\"&amp;&#x41;\">", "  <n>A &lt; B</n>",
      "  <e></e>", "  <![CDATA[<raw> & ]]>", "  <!--in-->", "  <?pi?>", "</r>"}},
    {"text beside elements and text over several lines stand on lines of their own",
     "<r>\r\n  Итого:\r\n  45,00 <b>x</b> руб.\n</r>",
     0,
     {"<r>", "  Итого:", "  45,00", "  <b>x</b>", "  руб.", "</r>"}},
    {"a lone carriage return ends a line as a line feed does, in text and in a comment",
     "<r>Итого:\r45,00\r\rруб.<!--a\rb--></r>",
     0,
     {"<r>", "  Итого:", "  45,00", "  руб.", "  <!--a", "  b-->", "</r>"}},
    {"wrapped between attributes, the rest indented further; one too wide for a line breaks at a"
     " space in it, or else where the line ends",
     "<Receipt Cashier=\"Иванова А. А.\" Operation=\"sale\"><Item Name=\"0123456789012345678901\"/>"
     "</Receipt>",
     24,
     {"<Receipt", "    Cashier=\"Иванова А.", "    А.\"", "    Operation=\"sale\">", "  <Item",
      "      Name=\"012345678901", "      2345678901\"/>", "</Receipt>"}},
    {"a width too narrow to wrap in leaves lines whole",
     "<r><Item Name=\"a\" Price=\"1\"/></r>",
     12,
     {"<r>", "  <Item Name=\"a\" Price=\"1\"/>", "</r>"}},
};

void PrintTo(const LaidOut& example, std::ostream* out) { *out << example.name; }

class LaidOutTest : public ::testing::TestWithParam<LaidOut> {};

TEST_P(LaidOutTest, ShowsOneElementPerLineWithinTheWidth) {
  const LaidOut& example = GetParam();
  const LaidOutDocument laidOut = LayOut(example.document, example.width);
  ASSERT_TRUE(laidOut.wellFormed()) << laidOut.problem;
  const Lines& lines = laidOut.lines;
  EXPECT_EQ(lines, example.lines);
  if (example.width >= 20) {
    for (const std::string& line : lines) EXPECT_LE(Columns(line), example.width) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, LaidOutTest, ::testing::ValuesIn(kLaidOut),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

struct Malformed {
  std::string document;
  const char* problem;
};

const Malformed kMalformed[] = {
    {"", "no root element at line 1, column 1"},
    {"Итого\n45,00", "no root element at line 1, column 1"},
    {"<a>", "the document ends inside <a>"},
    {"<a><b></a>", "</a> closes <b> at line 1, column 7"},
    {"<r>\n  <Позиция>\n</r>", "</r> closes <Позиция> at line 3, column 1"},
    {"<r>\r  <Позиция>\r\n</r>", "</r> closes <Позиция> at line 3, column 1"},
    {"<ab><b></ab>", "</ab> closes <b> at line 1, column 8"},
    {"<b><ab></b>", "</b> closes <ab> at line 1, column 8"},
    {"<a/><b/>", "something after the root element"},
    {"<a/>text", "something after the root element"},
    {"<a b='1' b='2'/>", "the attribute b is given twice"},
    {"<a a1='' a2='' a3='' a4='' a5='' a6='' a7='' a8='' a9='' a10='' a11='' a12='' a13=''"
     " a14='' a15='' a16='' a17='' a9=''/>",
     "the attribute a9 is given twice"},
    {"<a b=1/>", "expected a quoted value"},
    {"<a b='1'c='2'/>", "expected a space before an attribute"},
    {"<a b='<'/>", "'<' in a value"},
    {"<a b='1", "the document ends inside a value"},
    {"<a b", "expected '='"},
    {"<1a/>", "expected a name"},
    {"<a>&nbsp;</a>", "the entity &nbsp; is not defined"},
    {"<a>&amp</a>", "expected ';'"},
    {"<a>& b</a>", "expected a name"},
    {"<a>&#0;</a>", "a reference to a character XML does not allow"},
    {"<a>&#xD800;</a>", "a reference to a character XML does not allow"},
    {"<a>&#99999999999;</a>", "a character reference too long"},
    {"<a>&#x;</a>", "a character reference without digits"},
    {"<a>]]></a>", "']]>' in text"},
    {"<a><!-- x -- y --></a>", "'--' inside a comment"},
    {"<a><!-- x</a>", "an unfinished comment"},
    {"<a><![CDATA[x</a>", "an unfinished CDATA section"},
    {"<a><!ENTITY x></a>", "markup that is neither a comment nor CDATA"},
    {"<a><?pi x</a>", "an unfinished processing instruction"},
    {"<a><?pi/></a>", "expected a space after the instruction's name"},
    {"<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>",
     "a document type declaration <!DOCTYPE a [...]> with an internal subset is not read"},
    {" <?xml version='1.0'?><a/>", "an XML declaration that is not at the start"},
    {"<?xml encoding='UTF-8'?><a/>", "an XML declaration without its version first"},
    {"<?xml version='1.0' standalone='yes' encoding='UTF-8'?><a/>",
     "an XML declaration with encoding out of place"},
    {"<?xml version='1.0'><a/>", "expected '?>'"},
    // the value quoted in the message ends at its first line end: the message stays a line
    {"<?xml version=\"1.0?>\n<a b=\"x\"/>",
     "an XML declaration whose version is \"1.0?>…\", not 1. and digits at line 1"},
    {std::string("<a>\0</a>", 8), "a control character at line 1, column 4"},
    {"<a>\x1b[31m</a>", "a control character"},
};

TEST(XmlReaderTest, NotWellFormedDocumentsAreRefusedSayingWhyAndWhere) {
  for (const Malformed& example : kMalformed) {
    const std::string_view document = example.document;
    // What was handed over before the fault are views of the document itself.
    const std::string problem = ReadXml(document, [document](const XmlPiece& piece) {
      EXPECT_GE(piece.written.data(), document.data());
      EXPECT_LE(piece.written.data() + piece.written.size(), document.data() + document.size());
    });
    EXPECT_FALSE(problem.empty()) << example.document;
    EXPECT_NE(problem.find(example.problem), std::string::npos)
        << example.document << "\n  problem: " << problem;
  }
}

// A document with every kind of piece, cut at every byte and with every byte changed in turn:
// each is read to an answer (the sanitizers watch every read), and a cut is never whole.
TEST(XmlReaderTest, EveryCutAndEveryChangedByteOfADocumentGetsAnAnswer) {
  const std::string document =
      "<?xml version=\"1.0\"?><!--c--><?p d?><Чек a='1' b=\"&lt;&#x42;\">т<![CDATA[]]>"
      "<i/><j>&amp;</j></Чек>";
  ASSERT_TRUE(LayOut(document, 30).wellFormed()) << LayOut(document, 30).problem;
  for (size_t length = 0; length < document.size(); ++length) {
    EXPECT_FALSE(LayOut(document.substr(0, length), 30).wellFormed()) << length;
  }
  for (size_t at = 0; at < document.size(); ++at) {
    for (char replacement :
         {'<', '>', '&', ';', '"', '\'', '/', '?', '!', '-', ']', '#', ' ', '\0'}) {
      std::string changed = document;
      changed[at] = replacement;
      LayOut(changed, 30);
    }
  }
}

// Where a character below a space other than a tab, a line feed or a carriage return stands,
// at any place in a word of eight bytes and beside the line ends that stand in most words, it
// is refused there; the bytes of other characters whose low bits look like one are not.
TEST(XmlReaderTest, AControlCharacterIsRefusedWhereverItStands) {
  const std::string document =
      "<?xml version=\"1.0\"?>\r\n<Чек a='\t1'>\r\n\xC2\x81\xC2\x8B\xC2\x9F т\r\n</Чек>\r\n";
  ASSERT_TRUE(ReadXml(document, [](const XmlPiece&) {}).empty());
  for (size_t at = 0; at <= document.size(); ++at) {
    for (const char control : {'\x01', '\x0B', '\x1F'}) {
      const std::string changed = document.substr(0, at) + control + document.substr(at);
      size_t line = 1;
      size_t column = 1;
      // lines end as XML ends them: a carriage return before the control is one on its own
      for (size_t i = 0; i < at; ++i) {
        const auto byte = static_cast<unsigned char>(changed[i]);
        if (byte == '\n' || (byte == '\r' && changed[i + 1] != '\n')) {
          ++line;
          column = 1;
        } else if ((byte & 0xC0) != 0x80) {
          ++column;
        }
      }
      EXPECT_EQ(ReadXml(changed, [](const XmlPiece&) {}),
                "a control character at line " + std::to_string(line) + ", column " +
                    std::to_string(column))
          << "at " << at;
    }
  }
}

// A tag's names are told apart whatever they share: names of one length with the same first
// and last characters are distinct names, in a tag of a few attributes or of many; in a tag of
// a few, the first name given again is the one named.
TEST(XmlReaderTest, AnAttributeNameGivenTwiceIsRefusedAndNoOtherIs) {
  std::vector<std::string> many;
  for (char middle = 'A'; middle <= 'Z'; ++middle) many.push_back(std::string("a") + middle + "b");
  std::vector<std::string> manyWithOneAgain = many;
  manyWithOneAgain.push_back("aQb");
  const struct {
    std::vector<std::string> names;
    const char* repeated;  // none: the tag is sound
  } cases[] = {
      {{"a1b", "a2b", "a3b"}, nullptr},
      {{"a1b", "a2b", "a1b"}, "a1b"},
      {{"x", "y", "y", "x"}, "y"},
      {{"Name", "Quantity", "VATRate", "VATAmount", "Nam", "Name"}, "Name"},
      {many, nullptr},
      {manyWithOneAgain, "aQb"},
  };
  for (const auto& example : cases) {
    std::string document = "<r";
    for (const std::string& name : example.names) document += " " + name + "='1'";
    document += "/>";
    const std::string problem = ReadXml(document, [](const XmlPiece&) {});
    if (example.repeated == nullptr) {
      EXPECT_EQ(problem, "") << document;
    } else {
      // where the tag's attributes end
      const std::string where = " at line 1, column " + std::to_string(document.size() - 1);
      EXPECT_EQ(problem,
                std::string("the attribute ") + example.repeated + " is given twice" + where)
          << document;
    }
  }
}

// Whether a value reads as it is written is found as it is read: a reference, a tab, a line
// feed or a carriage return (read as a space) makes it not.
TEST(XmlReaderTest, AValueReadsAsWrittenWithoutReferencesAndSpaceControls) {
  const struct {
    const char* value;
    bool asWritten;
  } cases[] = {
      {"'Иванова А. А.'", true}, {"''", true},          {"'\"'", true},
      {"\"'\"", true},            {"\"&amp;\"", false},   {"'&#x41;'", false},
      {"'a\tb'", false},         {"'a\nb'", false},      {"\"a\rb\"", false},
  };
  for (const auto& example : cases) {
    const std::string document = std::string("<r v=") + example.value + " w='plain'/>";
    std::vector<XmlAttribute> attributes;
    const std::string problem = ReadXml(document, [&attributes](const XmlPiece& piece) {
      attributes.assign(piece.attributes.begin(), piece.attributes.end());
    });
    ASSERT_TRUE(problem.empty()) << document << ": " << problem;
    ASSERT_EQ(attributes.size(), 2u) << document;
    EXPECT_EQ(attributes[0].value, example.value);
    EXPECT_EQ(attributes[0].asWritten, example.asWritten) << document;
    EXPECT_TRUE(attributes[1].asWritten) << document;
  }
}

TEST(XmlReaderTest, DeepNestingIsReadWithoutRecursionAndIndentedOnlySoFar) {
  constexpr size_t kDepth = 100000;
  std::string document;
  for (size_t i = 0; i < kDepth; ++i) document += "<a>";
  EXPECT_NE(LayOut(document, 0).problem.find("the document ends inside <a>"), std::string::npos);
  document += "x";
  for (size_t i = 0; i < kDepth; ++i) document += "</a>";
  const LaidOutDocument laidOut = LayOut(document, 0);
  ASSERT_TRUE(laidOut.wellFormed()) << laidOut.problem;
  const Lines& lines = laidOut.lines;
  ASSERT_EQ(lines.size(), 2 * kDepth - 1);
  EXPECT_EQ(lines[kDepth - 1], std::string(64, ' ') + "<a>x</a>");
  EXPECT_EQ(lines[40], std::string(64, ' ') + "<a>");
  EXPECT_EQ(lines[10], std::string(20, ' ') + "<a>");
}

// Sizes at which work that grew with the square of a value's length or of an element's
// attribute count would stand out as a stalled test.
TEST(XmlReaderTest, ALongValueAndManyAttributesAreReadAndWrappedInOnePass) {
  std::string value;
  for (int i = 0; i < 100000; ++i) value += "Хлеб ржаной ";
  std::string document = "<r v=\"" + value + "\"";
  constexpr int kAttributes = 20000;
  for (int i = 0; i < kAttributes; ++i) document += " a" + std::to_string(i) + "='1'";
  document += "/>";
  std::vector<size_t> attributeCounts;
  const std::string problem = ReadXml(document, [&attributeCounts](const XmlPiece& piece) {
    attributeCounts.push_back(piece.attributes.size());
  });
  ASSERT_TRUE(problem.empty()) << problem;
  EXPECT_EQ(attributeCounts, std::vector<size_t>{kAttributes + 1u});
  const LaidOutDocument laidOut = LayOut(document, 80);
  ASSERT_TRUE(laidOut.wellFormed()) << laidOut.problem;
  for (const std::string& line : laidOut.lines) ASSERT_LE(Columns(line), 80u) << line;
  EXPECT_NE(LayOut(document + "<", 80).problem.find("something after the root element"),
            std::string::npos);
}

}  // namespace
}  // namespace orvane::host
