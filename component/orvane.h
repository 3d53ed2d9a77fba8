// COrvane: one add-in object of the host, the emulated register's whole state.
#pragma once

#include "component/addin_interface.h"
#include "component/wide.h"
#include "trace/trace.h"

namespace orvane {

// The overrides answer the host, while the registry and the driver receive the object by reference
// and work directly on its public fields, so a change to a field's meaning reaches them too.
class COrvane final : public IComponentBase {
 public:
  COrvane();
  // For an MSVC-built host the destructor overrides nothing; the host reaches it through
  // DeletingDestructor instead.
  ~COrvane()
#if !ORVANE_MSVC_HOST
      override
#endif
      ;
  // A copy would hold the same raw host pointers and tray handles as the original.
  COrvane(const COrvane&) = delete;
  COrvane& operator=(const COrvane&) = delete;

#if ORVANE_MSVC_HOST
  // The object is destroyed either way: flags 1 or 3 also free its memory, 0 or 2 do not. The
  // returned pointer is only an address by then.
  void* ORVANE_THISCALL DeletingDestructor(unsigned int flags) override;
#endif

  // IInitDoneBase
  bool ADDIN_API Init(void* connection) override;
  bool ADDIN_API setMemManager(void* memoryManager) override;
  long ADDIN_API GetInfo() override;
  void ADDIN_API Done() override;

  // ILanguageExtenderBase
  bool ADDIN_API RegisterExtensionAs(WCHAR_T** extensionName) override;
  long ADDIN_API GetNProps() override;
  long ADDIN_API FindProp(const WCHAR_T* name) override;
  const WCHAR_T* ADDIN_API GetPropName(long propNum, long alias) override;
  bool ADDIN_API GetPropVal(const long propNum, tVariant* value) override;
  bool ADDIN_API SetPropVal(const long propNum, tVariant* value) override;
  bool ADDIN_API IsPropReadable(const long propNum) override;
  bool ADDIN_API IsPropWritable(const long propNum) override;
  long ADDIN_API GetNMethods() override;
  long ADDIN_API FindMethod(const WCHAR_T* name) override;
  const WCHAR_T* ADDIN_API GetMethodName(const long methodNum, const long alias) override;
  long ADDIN_API GetNParams(const long methodNum) override;
  bool ADDIN_API GetParamDefValue(const long methodNum, const long paramNum,
                                  tVariant* value) override;
  bool ADDIN_API HasRetVal(const long methodNum) override;
  bool ADDIN_API CallAsProc(const long methodNum, tVariant* params, const long count) override;
  bool ADDIN_API CallAsFunc(const long methodNum, tVariant* result, tVariant* params,
                            const long count) override;

  // LocaleBase
  void ADDIN_API SetLocale(const WCHAR_T* locale) override;

  // The driver's state, read and written by the registry, the driver methods and the trace.
  void* moduleHandle;
  ConsoleHandles console;  // consoleOut, consoleIn, and whether the echo created the console
  void* trayWindow;
  void* trayIcon;
  // A plain pointer supplied by the host through Init; the destructor does not release it.
  IAddInDefBase* hostConnection;
  // Also not released here. Blocks for strings handed to the host come from it, so it must be set
  // before such calls.
  IMemoryManager* memoryManager;
  WideString equipmentType;
  bool connected;
  // Lets traced fiscal methods write their log record; independent of outputToConsole.
  bool logging;
  // Echoes the document of a traced operation, so an operation without one prints nothing even
  // when this is set.
  bool outputToConsole;
  LogFile loggingFile;

  // Built from the two fields at each call and passed along with every log record.
  TrayTarget tray() const { return {trayWindow, trayIcon}; }
};

}  // namespace orvane
