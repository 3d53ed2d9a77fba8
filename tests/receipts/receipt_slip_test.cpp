// Slips compared whole: what a customer would get for the document, at the driver's width
// and at a narrow one, with long names wrapped between words.
#include "host/receipts/receipt_slip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/receipts/receipt_values.h"
#include "host/receipts/text_columns.h"
#include "receipt_fixtures.h"

namespace orvane::host {
namespace {

using testing::Fiscal;
using testing::Package;

// The slip as one text, a line each.
std::string Slip(const std::string& document, DocumentKind kind, size_t width) {
  // Every line ends with a line feed, the last one too, so an empty line in a slip shows up in the
  // comparison. SlipLines returns strings of its own, which lets the checked document be a
  // temporary that is gone before the loop body runs.
  std::string text;
  for (const std::string& line : SlipLines(CheckDocument(document, kind), width)) {
    text += line + "\n";
  }
  return text;
}

// No taxation system is given, so these slips have no СНО line. The positions come to 45.00 +
// 179.80 = 224.80 and the payments to 250.00, which leaves 25.20 of change. The tax at 10% is
// 224.80 × 10 / 110 = 20.436, printed as 20.44.
const std::string kSale = Package(
    "CashierName=\"Иванова А. А.\" OperationType=\"1\"",
    Fiscal("Хлеб ржаной нарезной в упаковке, длинное название товара для переноса", "1", "45",
           "45", "10") +
        Fiscal("Молоко 3,2%", "2", "89.9", "179.8", "10") +
        "<TextString Text=\"Спасибо!\"/><Barcode Type=\"EAN13\" ValueBase64=\"MTIz\"/>",
    "Cash=\"200\" ElectronicPayment=\"50\"");

// Headings are centred, and amounts end at the right edge, which the rule of dashes spans in full.
// A change in the driver's width changes every padded line expected here.
TEST(ReceiptSlip, SaleAtTheDriversWidth) {
  EXPECT_EQ(Slip(kSale, DocumentKind::kReceipt, kSlipWidth),
            "                     КАССОВЫЙ ЧЕК\n"
            "                        ПРИХОД\n"
            "КАССИР Иванова А. А.\n"
            "-------------------------------------------------------\n"
            "Хлеб ржаной нарезной в упаковке, длинное название\n"
            "товара для переноса\n"
            "1 × 45.00                                        =45.00\n"
            "ПОЛНЫЙ РАСЧЕТ\n"
            "НДС 10%\n"
            "Молоко 3,2%\n"
            "2 × 89.90                                       =179.80\n"
            "ПОЛНЫЙ РАСЧЕТ\n"
            "НДС 10%\n"
            "Спасибо!\n"
            "ШТРИХКОД EAN-13\n"
            "-------------------------------------------------------\n"
            "ИТОГ                                            =224.80\n"
            "НАЛИЧНЫМИ                                       =200.00\n"
            "БЕЗНАЛИЧНЫМИ                                     =50.00\n"
            "СДАЧА                                            =25.20\n"
            "СУММА НДС 10%                                    =20.44\n");
}

// The first line of the long name takes exactly 32 columns, so a line may fill the width without
// being broken. The next stops at 27, as a space and the eight letters of the last word would make
// 36.
TEST(ReceiptSlip, SaleNarrow) {
  EXPECT_EQ(Slip(kSale, DocumentKind::kReceipt, 32),
            "          КАССОВЫЙ ЧЕК\n"
            "             ПРИХОД\n"
            "КАССИР Иванова А. А.\n"
            "--------------------------------\n"
            "Хлеб ржаной нарезной в упаковке,\n"
            "длинное название товара для\n"
            "переноса\n"
            "1 × 45.00                 =45.00\n"
            "ПОЛНЫЙ РАСЧЕТ\n"
            "НДС 10%\n"
            "Молоко 3,2%\n"
            "2 × 89.90                =179.80\n"
            "ПОЛНЫЙ РАСЧЕТ\n"
            "НДС 10%\n"
            "Спасибо!\n"
            "ШТРИХКОД EAN-13\n"
            "--------------------------------\n"
            "ИТОГ                     =224.80\n"
            "НАЛИЧНЫМИ                =200.00\n"
            "БЕЗНАЛИЧНЫМИ              =50.00\n"
            "СДАЧА                     =25.20\n"
            "СУММА НДС 10%             =20.44\n");
}

TEST(ReceiptSlip, CorrectionReceiptNarrow) {
  // 1.5 × 1999.99 = 2999.985, which the document gives as 2999.99; with the bag at 5.00 the
  // receipt comes to 3004.99. The discount has its own line but is not taken off again, since the
  // amount is already the one after it.
  const std::string correction = testing::WithCorrection(
      Package("CashierName=\"Петров П. П.\" OperationType=\"2\"",
              Fiscal("Кофе в зёрнах арабика 100% Эфиопия Иргачеффе, обжарка средняя, 1 кг",
                     "1.5", "1999.99", "2999.99", "20/120", "DiscountAmount=\"300\"") +
                  Fiscal("Пакет", "1", "5", "5", "none"),
              "Cash=\"0\" ElectronicPayment=\"3004.99\""),
      "Type=\"1\" Number=\"15-К\" Description=\"Возврат по ошибке кассира\" "
      "Date=\"2026-12-24T10:00:00\"");
  // The cash of 0 prints no line, and an exact payment prints no change. The tax is 2999.99 × 20 /
  // 120 = 499.998, shown as 500.00. The sums at the foot do not follow the order of the positions:
  // the one without tax comes first, though its position is the second. Odd space left by centring
  // goes to the right, as in 8 + 15 + 9 for the second heading.
  EXPECT_EQ(Slip(correction, DocumentKind::kCorrection, 32),
            "     КАССОВЫЙ ЧЕК КОРРЕКЦИИ\n"
            "        ВОЗВРАТ ПРИХОДА\n"
            "         ПО ПРЕДПИСАНИЮ\n"
            "ДАТА РАСЧЕТА          24.12.2026\n"
            "№ ПРЕДПИСАНИЯ" + std::string(15, ' ') + "15-К\n"
            "Возврат по ошибке кассира\n"
            "КАССИР Петров П. П.\n"
            "--------------------------------\n"
            "Кофе в зёрнах арабика 100%\n"
            "Эфиопия Иргачеффе, обжарка\n"
            "средняя, 1 кг\n"
            "1.5 × 1999.99           =2999.99\n"
            "СКИДКА                   =300.00\n"
            "ПОЛНЫЙ РАСЧЕТ\n"
            "НДС 20/120\n"
            "Пакет\n"
            "1 × 5.00                   =5.00\n"
            "ПОЛНЫЙ РАСЧЕТ\n"
            "БЕЗ НДС\n"
            "--------------------------------\n"
            "ИТОГ                    =3004.99\n"
            "БЕЗНАЛИЧНЫМИ            =3004.99\n"
            "СУММА БЕЗ НДС              =5.00\n"
            "СУММА НДС 20/120         =500.00\n");
}

// A text document gets no heading, rule or totals. An empty TextString still prints as a blank
// line, and a word wider than the slip is cut at the width: 45 asterisks at 20 columns make 20, 20
// and 5.
TEST(ReceiptSlip, TextDocumentIsItsLines) {
  const std::string text =
      "<Document><Positions><TextString Text=\"Спасибо за покупку!\"/><TextString Text=\"\"/>"
      "<TextString Text=\"" + std::string(45, '*') + "\"/><Barcode Type=\"QR\" "
      "ValueBase64=\"MTIz\"/></Positions></Document>";
  EXPECT_EQ(Slip(text, DocumentKind::kText, 20),
            "Спасибо за покупку!\n"
            "\n"
            "********************\n"
            "********************\n"
            "*****\n"
            "QR-КОД\n");
}

// The cash has a space and a comma in it and does not read as a number, while 1234.5 does and is
// filled out to 1234.50.
TEST(ReceiptSlip, NumbersThatDoNotReadShowAsWritten) {
  const std::string document = Package("CashierName=\"Иванова\" OperationType=\"1\"",
                                       Fiscal("Чайник", "1", "1234.5", "1234.5", "20"),
                                       "Cash=\"1 234,50\"");
  const std::string slip = Slip(document, DocumentKind::kReceipt, 32);
  // Both lines are searched for as one piece, so they must stand next to each other and end at the
  // same column.
  EXPECT_NE(slip.find("ИТОГ                    =1234.50\n"
                      "НАЛИЧНЫМИ              =1 234,50\n"),
            std::string::npos)
      << slip;
  // Change cannot be worked out from cash that did not read, so its line is left out instead of
  // showing a wrong sum.
  EXPECT_EQ(slip.find("СДАЧА"), std::string::npos) << slip;
}

// One position of a receipt carrying every requisite a slip prints, paid so.
std::string Advance(const std::string& paymentMethod) {
  // The payment method goes in through the last argument of Fiscal, which then leaves out its own
  // PaymentMethod of 4. Both together would repeat an attribute, and XML does not allow that.
  return Package(
      "CashierName=\"Иванова А. А.\" CashierINN=\"500100732259\" OperationType=\"1\" "
      "TaxationSystem=\"1\" SaleLocation=\"Магазин №3\" SaleAddress=\"г. Тверь, ул. "
      "Советская, 5\" CustomerEmail=\"buyer@example.ru\" SenderEmail=\"shop@example.ru\"",
      Fiscal("Предоплата за диван", "1", "5000", "5000", "20/120",
             "PaymentMethod=\"" + paymentMethod + "\" CalculationSubject=\"10\""),
      "ElectronicPayment=\"5000\"");
}

// A value that does not fit beside its label moves to the next line, still set to the right: the
// address needs 14 + 26 = 40 columns, while the cashier's ИНН needs only 11 + 12 = 23 and stays
// beside its label. The tax in the advance is 5000 × 20 / 120 = 833.33.
TEST(ReceiptSlip, AdvanceNarrowWithWhatTheDocumentCarries) {
  EXPECT_EQ(Slip(Advance("3"), DocumentKind::kReceipt, 32),
            "          КАССОВЫЙ ЧЕК\n"
            "             ПРИХОД\n"
            "КАССИР Иванова А. А.\n"
            "ИНН КАССИРА         500100732259\n"
            "СНО                    УСН доход\n"
            "МЕСТО РАСЧЕТОВ        Магазин №3\n"
            "АДРЕС РАСЧЕТОВ\n"
            "      г. Тверь, ул. Советская, 5\n"
            "ЭЛ. АДР. ПОКУПАТЕЛЯ\n"
            "                buyer@example.ru\n"
            "ЭЛ. АДР. ОТПРАВИТЕЛЯ\n"
            "                 shop@example.ru\n"
            "--------------------------------\n"
            "Предоплата за диван\n"
            "1 × 5000.00             =5000.00\n"
            "АВАНС\n"
            "НДС 20/120\n"
            "--------------------------------\n"
            "ИТОГ                    =5000.00\n"
            "БЕЗНАЛИЧНЫМИ            =5000.00\n"
            "СУММА НДС 20/120         =833.33\n");
}

// The fault a tester most needs to see: the same receipt as an advance and as a sale.
TEST(ReceiptSlip, AnAdvanceAndAFullPaymentDifferOnThePaymentMethodLine) {
  const std::vector<std::string> advance =
      SlipLines(CheckDocument(Advance("3"), DocumentKind::kReceipt), kSlipWidth);
  const std::vector<std::string> sale =
      SlipLines(CheckDocument(Advance("4"), DocumentKind::kReceipt), kSlipWidth);
  // The lines are compared index by index below, so the two slips must be equally long: a shorter
  // sale would be read past its end, and one extra line would make all that follow it differ.
  ASSERT_EQ(advance.size(), sale.size());
  std::vector<std::pair<std::string, std::string>> differing;
  for (size_t i = 0; i < advance.size(); ++i) {
    if (advance[i] != sale[i]) differing.emplace_back(advance[i], sale[i]);
  }
  // Exactly one pair is expected, so a second difference between the slips fails the test as
  // surely as none at all.
  EXPECT_EQ(differing, (std::vector<std::pair<std::string, std::string>>{
                           {"АВАНС", "ПОЛНЫЙ РАСЧЕТ"}}));
}

// A marked agent's position: the mark decoded with its GS shown, the GTIN and serial read,
// the agent's kind by name, the supplier's data; the buyer under the receipt's heading.
TEST(ReceiptSlip, MarksPartiesAndOriginNarrow) {
  // The first mark takes 38 columns with its GS drawn as the one-column sign U+241D. It is cut
  // after 32, just behind that sign, and its lines start at the left. The second takes 29, so it
  // fits on one line below its label and is set to the right. The tax of both positions, 831.67 +
  // 35.00, agrees with the 866.67 at the foot.
  EXPECT_EQ(Slip(testing::MarkedAgentSale(), DocumentKind::kReceipt, 32),
            "          КАССОВЫЙ ЧЕК\n"
            "             ПРИХОД\n"
            "КАССИР Иванова А. А.\n"
            "ИНН КАССИРА         500100732259\n"
            "СНО                          ОСН\n"
            "ПОКУПАТЕЛЬ           ООО Ромашка\n"
            "ИНН ПОКУПАТЕЛЯ        7707083893\n"
            "ЭЛ. АДР. ПОКУПАТЕЛЯ\n"
            "                buyer@example.ru\n"
            "--------------------------------\n"
            "[М] Туфли женские\n"
            "1 шт × 4990.00          =4990.00\n"
            "ПОЛНЫЙ РАСЧЕТ\n"
            "НДС 20%\n"
            "КОД МАРКИРОВКИ\n"
            "010469025752852321ABC1234567890\u241D\n"
            "93abcd\n"
            "GTIN              04690257528523\n"
            "СЕРИЙНЫЙ НОМЕР     ABC1234567890\n"
            "СТРАНА ПРОИСХОЖДЕНИЯ         156\n"
            "НОМЕР ТАМОЖЕННОЙ ДЕКЛАРАЦИИ\n"
            "         10702070/010120/0000001\n"
            "ПРИЗНАК АГЕНТА       КОМИССИОНЕР\n"
            "ОПЕРАЦИЯ АГЕНТА         Комиссия\n"
            "ИНН ПОСТАВЩИКА        7707083893\n"
            "ПОСТАВЩИК              ООО Обувь\n"
            "ТЕЛ. ПОСТАВЩИКА     +74951234567\n"
            "[М] Сигареты\n"
            "1 шт × 210.00            =210.00\n"
            "ПОЛНЫЙ РАСЧЕТ\n"
            "НДС 20%\n"
            "КОД МАРКИРОВКИ\n"
            "   04690257528523ABCDEFG1234abcd\n"
            "GTIN              04690257528523\n"
            "СЕРИЙНЫЙ НОМЕР           ABCDEFG\n"
            "СТРАНА ПРОИСХОЖДЕНИЯ         643\n"
            "СУММА АКЦИЗА              =55.20\n"
            "--------------------------------\n"
            "ИТОГ                    =5200.00\n"
            "БЕЗНАЛИЧНЫМИ            =5200.00\n"
            "СУММА НДС 20%            =866.67\n");
}

// Each finding about the parties and the goods is shown by the line that prints what it is
// about, so that a page sets it there.
TEST(ReceiptSlip, AFindingIsShownByTheLineOfItsAttribute) {
  // What is written, and the fault written in its place.
  const std::pair<std::string, std::string> faults[] = {
      {"VendorINN=\"7707083893\"", "VendorINN=\"7707083894\""},
      {testing::kMark, "MDEwNDY5MDI1NzUyODUyNDIxQUJDMTIzNDU2Nzg5MB05M2FiY2Q="},
      {"CustomerEmail=\"buyer@example.ru\"", "CustomerPhone=\"8 (916) 123-45-67\""},
      {"INN=\"7707083893\"/>", "INN=\"7707083894\"/>"},
      {"CountryOfOrigin=\"643\"", "CountryOfOrigin=\"RUS\""},
      {"ExciseAmount=\"55.2\"", "ExciseAmount=\"-55.2\""},
  };
  // The faults are put in one after another and the result is checked once, so the test also shows
  // that the findings do not hide one another.
  std::string document = testing::MarkedAgentSale();
  for (const auto& [sound, faulty] : faults) {
    // Each text must occur in the document, since replace throws when find gives npos. Only the
    // first match is changed: the prefix Vendor picks the supplier's ИНН, and the closing /> picks
    // the buyer's, which has the same digits. The search starts afresh each time because a
    // replacement may change the length.
    document.replace(document.find(sound), sound.size(), faulty);
  }
  const CheckedDocument checked = CheckDocument(document, DocumentKind::kReceipt);
  SlipText slip;
  const std::vector<SlipLine>& lines = slip.Lay(checked, kSlipWidth);
  std::vector<std::string> shownBy;
  for (const Finding& finding : checked.findings) {
    // The first line that shows the finding is taken. If none does, the label becomes "no line",
    // so the comparison below names the attribute that went unshown.
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [&](const SlipLine& l) { return l.Shows(finding); });
    // the line's label, before the spaces that align its value
    const std::string_view label =
        line == lines.end() ? "no line" : line->text.substr(0, line->text.find("  "));
    shownBy.push_back(finding.attribute + ": " + std::string(label));
  }
  // The order is that of the findings, not of the list of faults: the buyer's come first, then the
  // first position's, then the second's.
  EXPECT_EQ(shownBy, (std::vector<std::string>{
                         "CustomerDetail.INN: ИНН ПОКУПАТЕЛЯ",
                         "CustomerPhone: ТЕЛ. ПОКУПАТЕЛЯ",
                         "MarkingCode: КОД МАРКИРОВКИ",
                         "VendorData.VendorINN: ИНН ПОСТАВЩИКА",
                         "CountryOfOrigin: СТРАНА ПРОИСХОЖДЕНИЯ",
                         "ExciseAmount: СУММА АКЦИЗА",
                     }));
}

TEST(ReceiptSlip, UnitMarkAgentAndSupplierNarrow) {
  // 0.255 × 799.9 = 203.9745, given as 203.97; with the cloth at 250.00 the cash of 453.97 is
  // exact, and no change is printed. The tax at 10% is 203.97 × 10 / 110 = 18.54.
  const std::string document = Package(
      "CashierName=\"Иванова\" OperationType=\"1\" TaxationSystem=\"0\" AgentType=\"5\" "
      "CustomerPhone=\"+79001234567\"",
      Fiscal("Сыр", "0.255", "799.9", "203.97", "10",
             "MeasureOfQuantity=\"11\" CalculationSubject=\"33\" MarkingCode=\"MDEw\"") +
          "<FiscalString Name=\"Ткань\" Quantity=\"2.5\" PriceWithDiscount=\"100\" "
          "AmountWithDiscount=\"250\" VATRate=\"none\" PaymentMethod=\"4\" "
          "MeasureOfQuantity=\"пог. м\" CalculationAgent=\"5\"><AgentData "
          "AgentOperation=\"Комиссия\"/><VendorData VendorName=\"ООО Ромашка\" "
          "VendorINN=\"7701234567\" Region=\"77\"/></FiscalString>",
      "Cash=\"453.97\"");
  // What the tables know is printed by name and the rest as written: measure 11 becomes кг while
  // "пог. м" stays, and the supplier's unknown Region is printed under its own name. The same
  // agent code 5 is a word on the position but a bare number at the head. The short mark decodes
  // to 010, which holds no GTIN or serial, so those lines are absent.
  EXPECT_EQ(Slip(document, DocumentKind::kReceipt, 32),
            "          КАССОВЫЙ ЧЕК\n"
            "             ПРИХОД\n"
            "КАССИР Иванова\n"
            "СНО                          ОСН\n"
            "ТЕЛ. ПОКУПАТЕЛЯ     +79001234567\n"
            "ПРИЗНАК АГЕНТА                 5\n"
            "--------------------------------\n"
            "[М] Сыр\n"
            "0.255 кг × 799.90        =203.97\n"
            "ПОЛНЫЙ РАСЧЕТ\n"
            "НДС 10%\n"
            "КОД МАРКИРОВКИ               010\n"
            "Ткань\n"
            "2.5 пог. м × 100.00      =250.00\n"
            "ПОЛНЫЙ РАСЧЕТ\n"
            "БЕЗ НДС\n"
            "ПРИЗНАК АГЕНТА       КОМИССИОНЕР\n"
            "ОПЕРАЦИЯ АГЕНТА         Комиссия\n"
            "ПОСТАВЩИК            ООО Ромашка\n"
            "ИНН ПОСТАВЩИКА        7701234567\n"
            "Region                        77\n"
            "--------------------------------\n"
            "ИТОГ                     =453.97\n"
            "НАЛИЧНЫМИ                =453.97\n"
            "СУММА БЕЗ НДС            =250.00\n"
            "СУММА НДС 10%             =18.54\n");
}

// A terminal gives a combining mark no column and a wide character or an emoji two: the
// slip wraps and aligns by the columns, never by the characters.
TEST(ReceiptSlip, AlignedByTheColumnsATerminalGives) {
  // Six pairs of wide characters take 24 columns, so at 20 the word is cut after five pairs; the
  // twelve emoji are cut after ten in the same way. The accent is a character of its own and would
  // count as a column if characters were counted.
  const std::string document =
      Package("CashierName=\"Иванова\" OperationType=\"1\" TaxationSystem=\"0\"",
              std::string("<TextString Text=\"寿司寿司寿司寿司寿司寿司 🍣🍣🍣🍣🍣🍣🍣🍣🍣🍣🍣🍣\"/>") +
                  "<FiscalString Name=\"Cafe\u0301 au lait\" Quantity=\"1\" "
                  "PriceWithDiscount=\"45\" AmountWithDiscount=\"45\" VATRate=\"10\" "
                  "PaymentMethod=\"4\"><VendorData VendorName=\"東京商事\"/></FiscalString>",
              "Cash=\"45\"");
  EXPECT_EQ(Slip(document, DocumentKind::kReceipt, 20),
            "    КАССОВЫЙ ЧЕК\n"
            "       ПРИХОД\n"
            "КАССИР Иванова\n"
            "СНО              ОСН\n"
            "--------------------\n"
            "寿司寿司寿司寿司寿司\n"
            "寿司\n"
            "🍣🍣🍣🍣🍣🍣🍣🍣🍣🍣\n"
            "🍣🍣\n"
            "Cafe\u0301 au lait\n"
            "1 × 45.00     =45.00\n"
            "ПОЛНЫЙ РАСЧЕТ\n"
            "НДС 10%\n"
            "ПОСТАВЩИК   東京商事\n"
            "--------------------\n"
            "ИТОГ          =45.00\n"
            "НАЛИЧНЫМИ     =45.00\n"
            "СУММА НДС 10%  =4.09\n");
}

// One SlipText lays out document after document: each slip as if laid out alone, nothing
// of a longer one before it left over, and as printed each line behind the margin.
TEST(ReceiptSlip, LaidOutAgainAsIfAlone) {
  // The third document is an element that is never closed. It cannot be read and has no lines.
  const CheckedDocument sale = CheckDocument(kSale, DocumentKind::kReceipt);
  const CheckedDocument advance = CheckDocument(Advance("3"), DocumentKind::kReceipt);
  const CheckedDocument unread = CheckDocument("<CheckPackage>", DocumentKind::kReceipt);
  SlipText slip;
  // The order matters: a shorter slip follows a longer one, then an empty one, and then a full one
  // again, so anything kept from the slip before would show.
  for (const CheckedDocument* checked : {&sale, &advance, &unread, &advance}) {
    std::vector<std::string> laid;
    std::string printed;
    // The margin appears in what Printed gives but not in the text of the lines, and it does not
    // count towards the 32 columns: the lines must equal those laid out without it.
    for (const SlipLine& line : slip.Lay(*checked, 32, "  | ")) {
      laid.emplace_back(line.text);
      printed += "  | " + std::string(line.text) + "\n";
    }
    EXPECT_EQ(laid, SlipLines(*checked, 32));
    EXPECT_EQ(slip.Printed(), printed);
  }
  // The slip held the advance until now, so both checks show that an empty layout clears the lines
  // and the printed text alike.
  EXPECT_TRUE(slip.Lay(unread, 32).empty());
  EXPECT_EQ(slip.Printed(), "");
}

// A position's name lines at a width: the lines between the slip's first rule and the line
// of its quantity.
std::vector<std::string> NameLines(const std::string& name, size_t width) {
  const std::string document =
      Package("OperationType=\"1\"", Fiscal(name, "1", "1", "1", "10"), "Cash=\"1\"");
  const std::vector<std::string> lines =
      SlipLines(CheckDocument(document, DocumentKind::kReceipt), width);
  // The rule is found by its full width of dashes, so a name given to this helper must not itself
  // be such a line. The width must be at least 13, as the subtraction below is unsigned and would
  // wrap round.
  const auto rule = std::find(lines.begin(), lines.end(), std::string(width, '-'));
  // "1 × 1.00" and "=1.00" take 13 columns.
  const std::string quantityLine = "1 × 1.00" + std::string(width - 13, ' ') + "=1.00";
  // The search begins at the rule, so the heading cannot match.
  const auto quantity = std::find(rule, lines.end(), quantityLine);
  // The braces hold two iterators, which build the vector from the range between them; they are
  // not two elements. An empty name gives one empty line here.
  return {rule + 1, quantity};
}

// Words are joined by one space whatever the document wrote between them; a word of no width
// that starts a line is joined to the next without one.
TEST(ReceiptSlip, WordsOfANameAreSpacedOnce) {
  // Two of the names differ only in their last word: with 5 letters the line comes to exactly 20
  // columns and stays whole, with 7 it would need 22 and is broken. In the mixed name the first
  // two words take 6 columns, and the last takes 16, so it moves to a line of its own.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"Хлеб ржаной", {"Хлеб ржаной"}},
      {"Хлеб  ржаной ", {"Хлеб ржаной"}},
      {" Хлеб ржаной", {"Хлеб ржаной"}},
      {"Хлеб ржаной 20 колонок", {"Хлеб ржаной 20", "колонок"}},
      {"Хлеб ржаной 20 колон", {"Хлеб ржаной 20 колон"}},
      {"\u200B Хлеб", {"\u200BХлеб"}},
      {"\u200Bx y", {"\u200Bx y"}},
      {"e\u0301 寿司 寿司寿司寿司寿司", {"e\u0301 寿司", "寿司寿司寿司寿司"}},
      {"", {""}},
  };
  for (const auto& [name, lines] : cases) EXPECT_EQ(NameLines(name, 20), lines) << name;
}

// A receipt of many positions: each number the slip makes stays what it was made as while
// the slip goes on, however many it makes.
TEST(ReceiptSlip, EveryNumberOfALongReceiptStaysItsOwn) {
  // All the prices differ, from 1.01 to 2000.01, so a number overwritten by a later one cannot
  // pass for the right one.
  constexpr int kPositions = 2000;
  std::string positions;
  std::vector<std::string> expected;
  for (int i = 1; i <= kPositions; ++i) {
    const std::string price = std::to_string(i) + ".01";
    positions += Fiscal("Товар", "1", price, price, "10");
    const std::string left = "1 × " + price;
    const std::string right = "=" + price;
    // The sign × takes two bytes in UTF-8 but one column, hence the 1 taken from the size. For i =
    // 7 the left part is 9 bytes and 8 columns, the right part 5, and 19 spaces lie between.
    expected.push_back(left + std::string(32 - (left.size() - 1) - right.size(), ' ') + right);
  }
  const std::string document = Package("OperationType=\"1\"", positions, "Cash=\"1\"");
  const CheckedDocument checked = CheckDocument(document, DocumentKind::kReceipt);
  const std::vector<std::string> lines = SlipLines(checked, 32);
  std::vector<std::string> amounts;
  // With 0 as its start, rfind matches only at the beginning of the line, so just the quantity
  // lines are kept, in slip order.
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(amounts),
               [](const std::string& line) { return line.rfind("1 × ", 0) == 0; });
  EXPECT_EQ(amounts, expected);
}

// A slip lines the tables' labels up by the columns counted for them while compiling, one for
// each character: each must take just that many on a terminal.
TEST(TextColumns, TheTablesLabelsTakeAColumnForEachCharacter) {
  // The VAT rates have two labels in each row, one for the position and one for the sum at the
  // foot, so they are checked apart from the other tables.
  for (const VatRate& rate : kVatRates) {
    EXPECT_EQ(rate.labelColumns, TextColumns(rate.label)) << rate.label;
    EXPECT_EQ(rate.sumLabelColumns, TextColumns(rate.sumLabel)) << rate.sumLabel;
  }
  // The tables are arrays of different lengths, so each is held as its two end pointers. A table
  // not listed here is not checked, and a label in it with a wide or combining character would
  // misalign its line unnoticed.
  const std::pair<const Labelled*, const Labelled*> tables[] = {
      {std::begin(kOperations), std::end(kOperations)},
      {std::begin(kCorrectionTypes), std::end(kCorrectionTypes)},
      {std::begin(kPaymentMethods), std::end(kPaymentMethods)},
      {std::begin(kTaxationSystems), std::end(kTaxationSystems)},
      {std::begin(kMeasures), std::end(kMeasures)},
      {std::begin(kPartyAttributes), std::end(kPartyAttributes)},
      {std::begin(kBarcodeKinds), std::end(kBarcodeKinds)},
  };
  for (const auto& [first, last] : tables) {
    for (const Labelled* row = first; row != last; ++row) {
      EXPECT_EQ(row->labelColumns, TextColumns(row->label)) << row->label;
    }
  }
}

TEST(TextColumns, CountsWhatATerminalShows) {
  // The literal for the lone lead byte followed by A is split in two because a hexadecimal escape
  // takes in every hex digit after it, and A is one. The long run with an accent has the mark
  // right after its eighth byte.
  const std::pair<const char*, size_t> columns[] = {
      {"abc", 3}, {"Ёж", 2}, {"e\u0301", 1}, {"寿司", 4}, {"🍣", 2}, {"a\u200Bb", 2},
      {"\uFF21", 2}, {"\u2400", 1}, {"", 0},
      // Runs of ASCII longer than eight bytes, and the marks of two bytes at their ranges'
      // ends among the letters around them.
      {"0123456789abcdefghij", 20}, {"abcdefgh\u0301ijklmnop", 16}, {"\u036F", 0},
      {"\u0370", 1}, {"\u0482", 1}, {"\u0483", 0}, {"\u0489", 0}, {"\u048A", 1},
      {"\u05BF", 0}, {"\u07FF", 1},
      // Malformed: a lead without its trail, an overlong form; each shows as U+FFFD.
      {"\xD0", 1}, {"\xD0" "A", 2}, {"\xC1\x81", 1},
  };
  for (const auto& [text, count] : columns) EXPECT_EQ(TextColumns(text), count) << text;
  // The longest start within so many columns: a mark stays with its letter, a wide
  // character does not straddle the end.
  EXPECT_EQ(ColumnsOffset("e\u0301x", 1), std::string_view("e\u0301").size());
  // The wide character would need columns 2 and 3, so the start ends after the letter, one column
  // short of the limit.
  EXPECT_EQ(ColumnsOffset("a寿司", 2), 1u);
  EXPECT_EQ(ColumnsOffset("寿司", 4), std::string_view("寿司").size());
  // The tenth column is reached at j, but the accent after it takes no column and is still
  // included, which gives 12 bytes.
  EXPECT_EQ(ColumnsOffset("abcdefghij\u0301k", 10), std::string_view("abcdefghij\u0301").size());
  EXPECT_EQ(ColumnsOffset("Жж\u0483ж", 2), std::string_view("Жж\u0483").size());
  // Whether the first character takes a column.
  for (const char* text : {"a", " ", "Жж", "寿", "\xD0"}) {
    // A malformed byte counts as well, since it is shown as a replacement character one column
    // wide.
    EXPECT_TRUE(StartsWithAColumn(text)) << text;
  }
  // Only the first character decides: a mark or a zero-width space in front gives false even with
  // a letter right after it, and so does empty text.
  for (const char* text : {"", "\u0301a", "\u200Bx"}) EXPECT_FALSE(StartsWithAColumn(text)) << text;
}

}  // namespace
}  // namespace orvane::host
