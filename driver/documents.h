// The five fixed XML documents the driver hands to the host. Each is one constant wide
// string, written character for character as the host's equipment layer reads it: no
// line breaks, no whitespace between tags, nothing generated or escaped at run time.
#pragma once

#include "component/addin_interface.h"
#include "component/wide.h"

namespace orvane {

// The settings form: one page, one group, three parameters. Their attributes carry
// spaces around the equals sign; the page and group captions do not.
inline constexpr WideView kSettingsDocument =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"
    u"<Settings><Page Caption=\"Параметры\"><Group Caption=\"Параметры подключения\">"
    u"<Parameter Name = \"Logging\" Caption = \"Вести лог\" TypeValue = \"BOOLEAN\""
    u" DefaultValue = \"FALSE\"></Parameter>"
    u"<Parameter Name = \"LoggingFile\" Caption = \"Лог файл\" TypeValue = \"\""
    u" DefaultValue = \"\"></Parameter>"
    u"<Parameter Name = \"OutputToConsole\" Caption = \"Вывод в консоль\""
    u" TypeValue = \"BOOLEAN\" DefaultValue = \"FALSE\"></Parameter>"
    u"</Group></Page></Settings>";

inline constexpr WideView kDriverDescriptionDocument =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"
    u"<DriverDescription Name=\"Драйвер эмулятора ККТ.\""
    u" Description=\"Эмулятор ККТ с передачей данных.\" EquipmentType=\"ККТ\""
    u" DriverVersion=\"" ORVANE_COMPONENT_VERSION "\" IntegrationComponentVersion=\"\""
    u" IntegrationComponent=\"TRUE\""
    u" MainDriverInstalled=\"TRUE\" DownloadURL=\"\"></DriverDescription>";

// The list of additional actions is always empty.
inline constexpr WideView kAdditionalActionsDocument =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Actions></Actions>";

// The emulated register's registration data. The two spaces before VATIN and the
// literal &quot; references are part of the text the host's layer expects.
inline constexpr WideView kKktDataDocument =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"
    u"<Parameters KKTSerialNumber=\"99999999999999\" Fiscal=\"true\""
    u" DateTime=\"2019-03-19T14:59:00\" DocumentNumber=\"1\" FFDVersionKKT=\"1.0.5\""
    u" FFDVersionFN=\"1.0\" FNSerialNumber=\"9999999999999999\" KKTNumber=\"9999999999999999\""
    u" OrganizationName=\"ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ &quot;Рога и копыта&quot;\""
    u"  VATIN=\"9999999999\" AddressSettle=\"Забугорье, Забугорский край, Забугорная ул., 5\""
    u" PlaceSettle=\"Магазин\" TaxVariant=\"0,1,2,3,4,5\" OfflineMode=\"false\""
    u" DataEncryption=\"false\" ServiceSign=\"false\" SaleExcisableGoods=\"false\""
    u" SignOfGambling=\"false\" SignOfLottery=\"false\" BSOSing=\"false\" SignOfAgent=\"\""
    u" CalcOnlineSign=\"false\" PrinterAutomatic=\"false\" AutomaticMode=\"false\""
    u" AutomaticNumber=\"\" OFDOrganizationName=\"ofd\" OFDVATIN=\"9999999999\""
    u" FNSWebSite=\"www.nalog.gov.ru\" SenderEmail=\"@ofd.example\" />";

// The shift status: no document backlog, every attribute empty.
inline constexpr WideView kStatusDocument =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"
    u"<StatusParameters><Parameters BacklogDocumentsCounter=\"\""
    u" BacklogDocumentFirstNumber=\"\" BacklogDocumentFirstDateTime=\"\" /></StatusParameters>";

// Put the settings form or the driver description into target as a host string.
// False, with target left empty, when the host's memory manager does not serve the block.
bool BuildSettingsXml(IMemoryManager* memoryManager, tVariant* target);
bool BuildDriverDescriptionXml(IMemoryManager* memoryManager, tVariant* target);

}  // namespace orvane
