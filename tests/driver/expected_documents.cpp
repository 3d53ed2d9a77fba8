/*
 * Each public function lists attributes as rows, turns them into text with AttributeList, wraps
 * that in tags from the inside out and puts the declaration in front. The tag helpers decide how
 * an element closes; the rows and the equals text passed in decide the spacing between attributes.
 * Nothing is escaped on the way, so a row must hold the exact characters of the document. The
 * functions share only the constant declaration and can be called in any order once static
 * initialisation is over.
 */
#include "expected_documents.h"

#include <vector>

namespace orvane::testing {

namespace {

// 39 characters with no line break at the end, so the root element follows directly.
const WideString kDeclaration = u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

struct Attribute {
  WideString name;
  WideString value;
  WideString before = u" ";  // what separates it from the element name or the previous one
};

// name, the equals text, the value in double quotes; an empty value stays as "".
WideString AttributeList(const std::vector<Attribute>& attributes, const WideString& equals) {
  WideString text;
  for (const Attribute& attribute : attributes) {
    // The separator comes first, so the list can be joined straight to an element name: Caption
    // and Параметры with a plain equals sign give a space and then Caption="Параметры".
    text += attribute.before + attribute.name + equals + u"\"" + attribute.value + u"\"";
  }
  return text;
}

// The attributes bring their own leading space, so an empty list leaves no gap after the name.
WideString StartTag(const WideString& name, const WideString& attributes) {
  return u"<" + name + attributes + u">";
}
WideString EndTag(const WideString& name) { return u"</" + name + u">"; }

WideString Container(const WideString& name, const WideString& attributes,
                     const WideString& children) {
  return StartTag(name, attributes) + children + EndTag(name);
}
// Keeps both tags although nothing stands between them. XML treats this and the SelfClosing form
// as equal, but a comparison of the whole text does not.
WideString EmptyPair(const WideString& name, const WideString& attributes) {
  return StartTag(name, attributes) + EndTag(name);
}
WideString SelfClosing(const WideString& name, const WideString& attributes) {
  return u"<" + name + attributes + u" />";
}

WideString Nines(size_t count) { return WideString(count, u'9'); }

}  // namespace

WideString ExpectedSettingsDocument() {
  // Only the parameters' attributes carry a space on each side of the equals sign.
  const WideString spaced = u" = ";
  // The wider equals text adds two characters to each of the twelve attributes, 24 of the
  // document's 466.
  const WideString parameters =
      EmptyPair(u"Parameter", AttributeList({{u"Name", u"Logging"},
                                             {u"Caption", u"Вести лог"},
                                             {u"TypeValue", u"BOOLEAN"},
                                             {u"DefaultValue", u"FALSE"}},
                                            spaced)) +
      EmptyPair(u"Parameter", AttributeList({{u"Name", u"LoggingFile"},
                                             {u"Caption", u"Лог файл"},
                                             {u"TypeValue", u""},
                                             {u"DefaultValue", u""}},
                                            spaced)) +
      EmptyPair(u"Parameter", AttributeList({{u"Name", u"OutputToConsole"},
                                             {u"Caption", u"Вывод в консоль"},
                                             {u"TypeValue", u"BOOLEAN"},
                                             {u"DefaultValue", u"FALSE"}},
                                            spaced));
  const WideString group =
      Container(u"Group", AttributeList({{u"Caption", u"Параметры подключения"}}, u"="), parameters);
  const WideString page = Container(u"Page", AttributeList({{u"Caption", u"Параметры"}}, u"="), group);
  return kDeclaration + Container(u"Settings", u"", page);
}

// Rows appear in the text in the order given here. The comparison is exact, so moving a row breaks
// the test even though XML gives attribute order no meaning.
WideString ExpectedDriverDescriptionDocument() {
  return kDeclaration +
         EmptyPair(u"DriverDescription",
                   AttributeList({{u"Name", u"Драйвер эмулятора ККТ."},
                                  {u"Description", u"Эмулятор ККТ с передачей данных."},
                                  {u"EquipmentType", u"ККТ"},
                                  {u"DriverVersion", u"0.9a"},
                                  {u"IntegrationComponentVersion", u""},
                                  {u"IntegrationComponent", u"TRUE"},
                                  {u"MainDriverInstalled", u"TRUE"},
                                  {u"DownloadURL", u""}},
                                 u"="));
}

// 39 characters of declaration, 9 of start tag and 10 of end tag make the 58 that the test
// expects.
WideString ExpectedAdditionalActionsDocument() { return kDeclaration + EmptyPair(u"Actions", u""); }

WideString ExpectedKktDataDocument() {
  // Written as an entity because AttributeList puts values between double quotes unescaped. Each
  // one counts as six characters in the document's length, not one.
  const WideString quote = u"&quot;";
  // VATIN is the one row that sets its own separator: its two spaces are the double space that the
  // spacing test looks for.
  return kDeclaration +
         SelfClosing(
             u"Parameters",
             AttributeList(
                 {{u"KKTSerialNumber", Nines(14)},
                  {u"Fiscal", u"true"},
                  {u"DateTime", u"2019-03-19T14:59:00"},
                  {u"DocumentNumber", u"1"},
                  {u"FFDVersionKKT", u"1.0.5"},
                  {u"FFDVersionFN", u"1.0"},
                  {u"FNSerialNumber", Nines(16)},
                  {u"KKTNumber", Nines(16)},
                  {u"OrganizationName",
                   u"ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ " + quote + u"Рога и копыта" + quote},
                  {u"VATIN", Nines(10), u"  "},
                  {u"AddressSettle", u"Забугорье, Забугорский край, Забугорная ул., 5"},
                  {u"PlaceSettle", u"Магазин"},
                  {u"TaxVariant", u"0,1,2,3,4,5"},
                  {u"OfflineMode", u"false"},
                  {u"DataEncryption", u"false"},
                  {u"ServiceSign", u"false"},
                  {u"SaleExcisableGoods", u"false"},
                  {u"SignOfGambling", u"false"},
                  {u"SignOfLottery", u"false"},
                  {u"BSOSing", u"false"},
                  {u"SignOfAgent", u""},
                  {u"CalcOnlineSign", u"false"},
                  {u"PrinterAutomatic", u"false"},
                  {u"AutomaticMode", u"false"},
                  {u"AutomaticNumber", u""},
                  {u"OFDOrganizationName", u"ofd"},
                  {u"OFDVATIN", Nines(10)},
                  {u"FNSWebSite", u"www.nalog.gov.ru"},
                  {u"SenderEmail", u"@ofd.example"}},
                 u"="));
}

WideString ExpectedStatusDocument() {
  // 39 characters for the declaration, 37 for the outer tags, 14 for the inner element without its
  // attributes and 89 for the three empty attributes add up to 179.
  return kDeclaration +
         Container(u"StatusParameters", u"",
                   SelfClosing(u"Parameters", AttributeList({{u"BacklogDocumentsCounter", u""},
                                                             {u"BacklogDocumentFirstNumber", u""},
                                                             {u"BacklogDocumentFirstDateTime", u""}},
                                                            u"=")));
}

}  // namespace orvane::testing
