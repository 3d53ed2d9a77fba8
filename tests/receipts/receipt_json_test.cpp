// The JSON of a document: one shape whatever the document, exact decimals as strings, and
// the document's own characters with the escapes JSON defines.
#include "host/receipts/receipt_json.h"

#include <gtest/gtest.h>

#include <string>

#include "receipt_fixtures.h"

namespace orvane::host {
namespace {

using testing::Fiscal;
using testing::kCashier;
using testing::Package;

// A single backslash before u in these literals is the C++ spelling of the character itself; a
// doubled one in the expected text is the JSON escape. The character references, such as &#10;,
// are decoded by the XML reader before the JSON is written.
TEST(ReceiptJson, ATextDocumentKeepsItsCharactersEscapedAsJsonDoes) {
  const std::string text =
      "<Document><Positions><TextString Text=\"a&#10;b&#9;&#13;&#x9B;2J&#x7F;&#x85;\u2028\\ "
      "&quot;Ёж&quot;&#x202E;40&#x2066;&#x61C;\u2014\"/>"
      "<Barcode Type=\"QR\" ValueBase64=\"MTIz\"/></Positions></Document>";
  EXPECT_EQ(DocumentJson(CheckDocument(text, DocumentKind::kText), 3, "PrintTextDocument"),
            "{\"record\":3,\"operation\":\"PrintTextDocument\",\"kind\":\"text\","
            "\"receipt\":null,\"correction\":null,"
            "\"lines\":[\"a\\nb\\t\\r\\u009b2J\\u007f\\u0085\\u2028\\\\ \\\"Ёж\\\""
            "\\u202e40\\u2066\\u061c\u2014\"],"
            "\"barcodes\":[{\"type\":\"QR\",\"valueBase64\":\"MTIz\"}],\"totals\":null,"
            "\"findings\":[]}");
}

// 0.345 × 520 = 179.40, and 200.00 in cash leaves 20.60. The tax held in 179.40 at 10% is 179.40 ×
// 10 / 110 = 16.309, given as 16.31. Money is filled out to two places, while the quantity keeps
// its three.
TEST(ReceiptJson, AReceiptsMoneyAndQuantitiesAreDecimalStrings) {
  const std::string json = DocumentJson(
      CheckDocument(Package(kCashier, Fiscal("Сыр", "0.345", "520", "179.4", "10"),
                            "Cash=\"200\""),
                    DocumentKind::kReceipt),
      1, "CheckFiscalization");
  // A receipt has empty arrays for its lines and barcodes, where a document that was not
  // understood has null.
  for (const char* member :
       {"\"quantity\":\"0.345\"", "\"price\":\"520.00\"", "\"amount\":\"179.40\"",
        "\"discount\":null", "\"cash\":\"200.00\"", "\"electronicPayment\":null",
        "\"total\":\"179.40\",\"change\":\"20.60\"", "\"sum\":\"16.31\"",
        "\"taxationSystem\":\"0\"", "\"paymentMethod\":\"4\"", "\"correction\":null",
        "\"lines\":[],\"barcodes\":[]"}) {
    EXPECT_NE(json.find(member), std::string::npos) << member << " in " << json;
  }
}

// The parties, the marks decoded (the GS escaped as JSON escapes it) and the goods' origin and
// excise; a position without them has the same keys, null.
TEST(ReceiptJson, APositionCarriesItsMarkOriginAndSupplierAndTheReceiptItsBuyer) {
  const std::string json = DocumentJson(
      CheckDocument(testing::MarkedAgentSale(), DocumentKind::kReceipt), 1, "CheckFiscalization");
  // Each piece runs across neighbouring keys, so it ties the values to one position and fixes the
  // keys' order. The second mark has no 01 and 21 prefixes: its GTIN is the first 14 digits and
  // its serial the seven characters after them.
  const std::string members[] = {
      "\"markingCode\":\"" + testing::kMark + "\",\"mark\":{\"code\":"
          "\"010469025752852321ABC1234567890\\u001d93abcd\",\"gtin\":\"04690257528523\","
          "\"serial\":\"ABC1234567890\"},\"fractionalQuantity\":null,"
          "\"countryOfOrigin\":\"156\",\"customsDeclaration\":\"10702070/010120/0000001\","
          "\"excise\":null,\"calculationAgent\":\"5\",\"agent\":{\"AgentOperation\":"
          "\"Комиссия\"},\"vendor\":{\"VendorINN\":\"7707083893\",\"VendorName\":"
          "\"ООО Обувь\",\"VendorPhone\":\"+74951234567\"}}",
      "\"serial\":\"ABCDEFG\"},\"fractionalQuantity\":null,\"countryOfOrigin\":\"643\","
      "\"customsDeclaration\":null,\"excise\":\"55.20\",\"calculationAgent\":null,"
      "\"agent\":null,\"vendor\":null}",
      "\"customer\":{\"Info\":\"ООО Ромашка\",\"INN\":\"7707083893\"},\"positions\":",
  };
  for (const std::string& member : members) {
    EXPECT_NE(json.find(member), std::string::npos) << member << " in " << json;
  }
  // A marking code that is not Base64 is still given as written; only its decoded mark becomes
  // null.
  const std::string plain = DocumentJson(
      CheckDocument(Package(kCashier,
                            "<FiscalString Name=\"Сыр\" Quantity=\"1\" PriceWithDiscount=\"1\""
                            " AmountWithDiscount=\"1\" VATRate=\"10\" PaymentMethod=\"4\""
                            " MarkingCode=\"не Base64\"><FractionalQuantity Numerator=\"1\""
                            " Denominator=\"4\"/></FiscalString>",
                            "Cash=\"1\""),
                    DocumentKind::kReceipt),
      1, "CheckFiscalization");
  for (const char* member :
       {"\"markingCode\":\"не Base64\",\"mark\":null,\"fractionalQuantity\":{\"numerator\":"
        "\"1\",\"denominator\":\"4\"},\"countryOfOrigin\":null,\"customsDeclaration\":null,"
        "\"excise\":null,\"calculationAgent\":null",
        "\"customer\":null"}) {
    EXPECT_NE(plain.find(member), std::string::npos) << member << " in " << plain;
  }
}

// The kind is null although a receipt was asked for, and the findings are still an array, since
// they alone say why the rest is null. The record number 2 appears again inside the finding's
// line.
TEST(ReceiptJson, ADocumentNotUnderstoodHasTheSameKeysAllNull) {
  EXPECT_EQ(
      DocumentJson(CheckDocument("Итого 45,00", DocumentKind::kReceipt), 2, "CheckFiscalization"),
      "{\"record\":2,\"operation\":\"CheckFiscalization\",\"kind\":null,\"receipt\":null,"
      "\"correction\":null,\"lines\":null,\"barcodes\":null,\"totals\":null,"
      "\"findings\":[{\"severity\":\"error\",\"rule\":\"well-formed\",\"position\":null,"
      "\"attribute\":\"\",\"line\":\"record 2: not XML (no root element at line 1, "
      "column 1)\"}]}");
}

}  // namespace
}  // namespace orvane::host
