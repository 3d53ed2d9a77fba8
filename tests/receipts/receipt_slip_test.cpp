// Slips compared whole: what a customer would get for the document, at the driver's width
// and at a narrow one, with long names wrapped between words.
#include "host/receipts/receipt_slip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "receipt_fixtures.h"

namespace orvane::host {
namespace {

using testing::Fiscal;
using testing::Package;

// The slip as one text, a line each.
std::string Slip(const std::string& document, DocumentKind kind, size_t width) {
  std::string text;
  for (const std::string& line : SlipLines(CheckDocument(document, kind), width)) {
    text += line + "\n";
  }
  return text;
}

const std::string kSale = Package(
    "CashierName=\"Иванова А. А.\" OperationType=\"1\"",
    Fiscal("Хлеб ржаной нарезной в упаковке, длинное название товара для переноса", "1", "45",
           "45", "10") +
        Fiscal("Молоко 3,2%", "2", "89.9", "179.8", "10") +
        "<TextString Text=\"Спасибо!\"/><Barcode Type=\"EAN13\" ValueBase64=\"MTIz\"/>",
    "Cash=\"200\" ElectronicPayment=\"50\"");

TEST(ReceiptSlip, SaleAtTheDriversWidth) {
  EXPECT_EQ(Slip(kSale, DocumentKind::kReceipt, kSlipWidth),
            "                     КАССОВЫЙ ЧЕК\n"
            "                        ПРИХОД\n"
            "КАССИР Иванова А. А.\n"
            "-------------------------------------------------------\n"
            "Хлеб ржаной нарезной в упаковке, длинное название\n"
            "товара для переноса\n"
            "1 × 45.00                                        =45.00\n"
            "НДС 10%\n"
            "Молоко 3,2%\n"
            "2 × 89.90                                       =179.80\n"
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
            "НДС 10%\n"
            "Молоко 3,2%\n"
            "2 × 89.90                =179.80\n"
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
  const std::string correction = testing::WithCorrection(
      Package("CashierName=\"Петров П. П.\" OperationType=\"2\"",
              Fiscal("Кофе в зёрнах арабика 100% Эфиопия Иргачеффе, обжарка средняя, 1 кг",
                     "1.5", "1999.99", "2999.99", "20/120", "DiscountAmount=\"300\"") +
                  Fiscal("Пакет", "1", "5", "5", "none"),
              "Cash=\"0\" ElectronicPayment=\"3004.99\""),
      "Type=\"1\" Number=\"15-К\" Description=\"Возврат по ошибке кассира\" "
      "Date=\"2026-12-24T10:00:00\"");
  EXPECT_EQ(Slip(correction, DocumentKind::kCorrection, 32),
            "         ЧЕК КОРРЕКЦИИ\n"
            "        ВОЗВРАТ ПРИХОДА\n"
            "КОРРЕКЦИЯ         ПО ПРЕДПИСАНИЮ\n"
            "ОСНОВАНИЕ                 № 15-К\n"
            "ОТ           2026-12-24T10:00:00\n"
            "Возврат по ошибке кассира\n"
            "КАССИР Петров П. П.\n"
            "--------------------------------\n"
            "Кофе в зёрнах арабика 100%\n"
            "Эфиопия Иргачеффе, обжарка\n"
            "средняя, 1 кг\n"
            "1.5 × 1999.99           =2999.99\n"
            "СКИДКА                   =300.00\n"
            "НДС 20/120\n"
            "Пакет\n"
            "1 × 5.00                   =5.00\n"
            "БЕЗ НДС\n"
            "--------------------------------\n"
            "ИТОГ                    =3004.99\n"
            "БЕЗНАЛИЧНЫМИ            =3004.99\n"
            "СУММА БЕЗ НДС              =5.00\n"
            "СУММА НДС 20/120         =500.00\n");
}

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

TEST(ReceiptSlip, NumbersThatDoNotReadShowAsWritten) {
  const std::string document = Package("CashierName=\"Иванова\" OperationType=\"1\"",
                                       Fiscal("Чайник", "1", "1234.5", "1234.5", "20"),
                                       "Cash=\"1 234,50\"");
  const std::string slip = Slip(document, DocumentKind::kReceipt, 32);
  EXPECT_NE(slip.find("ИТОГ                    =1234.50\n"
                      "НАЛИЧНЫМИ              =1 234,50\n"),
            std::string::npos)
      << slip;
  EXPECT_EQ(slip.find("СДАЧА"), std::string::npos) << slip;
}

}  // namespace
}  // namespace orvane::host
