// The notice on Windows: the record each request carries, and the order of the requests.
// The shell is replaced by a recorder, so no icon reaches the notification area.
#include <cstddef>
#include <cwchar>
#include <vector>

#include <gtest/gtest.h>

#include "trace/notice_win.h"
#include "trace/trace.h"

namespace orvane::testing {
namespace {

// The record is held by value, so the tests can read it after the call that passed the pointer has
// returned.
struct ShellRequest {
  DWORD message;
  NOTIFYICONDATAW record;
};

// Puts Record in the shell function's place while a test runs and restores the previous function
// afterwards. Record is a plain function with no object to reach, so what it stores and the answer
// it gives are static. They outlive a single test, which is why the constructor resets both.
class NoticeTest : public ::testing::Test {
 protected:
  NoticeTest() : previous_(ReplaceShellNotifyIconForTesting(&Record)) {
    requests().clear();
    addSucceeds() = TRUE;
  }
  ~NoticeTest() override { ReplaceShellNotifyIconForTesting(previous_); }

  static std::vector<ShellRequest>& requests() {
    static std::vector<ShellRequest> recorded;
    return recorded;
  }
  // Returns a reference, so a test sets the answer to NIM_ADD by assigning to the call.
  static BOOL& addSucceeds() {
    static BOOL succeeds = TRUE;
    return succeeds;
  }

  static std::vector<DWORD> Messages() {
    std::vector<DWORD> messages;
    for (const ShellRequest& request : requests()) messages.push_back(request.message);
    return messages;
  }

 private:
  // Copies the record, then answers. Only NIM_ADD can be made to fail; the other messages report
  // success. WINAPI has to match the calling convention of the function it replaces.
  static BOOL WINAPI Record(DWORD message, PNOTIFYICONDATAW data) {
    requests().push_back({message, *data});
    return message == NIM_ADD ? addSucceeds() : TRUE;
  }

  ShellNotifyIconFunction previous_;
};

TEST_F(NoticeTest, TheRecordCarriesTheIconTipTitleAndText) {
  // Made-up handles are enough, since the recorder stores them and Windows never gets to use them.
  HWND const window = reinterpret_cast<HWND>(0x1234);
  HICON const icon = reinterpret_cast<HICON>(0x5678);
  ShowTrayBalloon(window, icon, u"Драйвер подключен.");
  ASSERT_FALSE(requests().empty());
  const NOTIFYICONDATAW& record = requests().front().record;

  // The shell tells the layout of the record by cbSize, so the size must reach to the end of
  // hBalloonIcon.
  EXPECT_EQ(record.cbSize, offsetof(NOTIFYICONDATAW, hBalloonIcon) + sizeof record.hBalloonIcon);
  EXPECT_EQ(record.hWnd, window);
  EXPECT_EQ(record.uID, 0u);
  EXPECT_EQ(record.uFlags, UINT(NIF_ICON | NIF_TIP | NIF_INFO));
  EXPECT_EQ(record.hIcon, icon);
  EXPECT_STREQ(record.szTip, L"ККТ... ");
  EXPECT_STREQ(record.szInfo, L"Драйвер подключен.");
  EXPECT_EQ(record.uTimeout, 1000u);
  EXPECT_STREQ(record.szInfoTitle, L"Эмулятор ККТ");
  EXPECT_EQ(record.dwInfoFlags, DWORD(NIIF_INFO));

  // Every field not named above stays zero.
  NOTIFYICONDATAW expected{};
  // The size and flags are copied because they were checked above; the other values are written
  // out again.
  expected.cbSize = record.cbSize;
  expected.hWnd = window;
  expected.uFlags = record.uFlags;
  expected.hIcon = icon;
  wcscpy(expected.szTip, L"ККТ... ");
  wcscpy(expected.szInfo, L"Драйвер подключен.");
  expected.uTimeout = 1000;
  wcscpy(expected.szInfoTitle, L"Эмулятор ККТ");
  expected.dwInfoFlags = NIIF_INFO;
  // Comparing bytes also covers the characters behind each terminator, which the string checks
  // above do not reach.
  EXPECT_EQ(memcmp(&record, &expected, sizeof record), 0) << "a field outside the table is set";
}

TEST_F(NoticeTest, WithoutAnIconTheRequestStillGoesOut) {
  ShowTrayBalloon(nullptr, nullptr, u"Ошибка доступа к лог файлу.");
  // The add succeeds by default, so the requests are the delete at index 0 and the add at index 1.
  ASSERT_EQ(requests().size(), 2u);
  EXPECT_EQ(requests()[1].record.hIcon, nullptr);
  EXPECT_EQ(requests()[1].record.hWnd, nullptr);
  EXPECT_STREQ(requests()[1].record.szInfo, L"Ошибка доступа к лог файлу.");
}

TEST_F(NoticeTest, ATextLongerThanTheFieldIsCutAndTerminated) {
  // Counted in characters, not bytes: szInfo holds 256, so the text has 296 letters and 255 of
  // them must remain, followed by the terminator.
  const size_t field = sizeof(NOTIFYICONDATAW{}.szInfo) / sizeof(WCHAR);
  const WideString text(field + 40, u'Ж');
  ShowTrayBalloon(nullptr, nullptr, text);
  ASSERT_FALSE(requests().empty());
  const NOTIFYICONDATAW& record = requests().front().record;
  EXPECT_EQ(std::wstring(record.szInfo), std::wstring(field - 1, L'Ж'));
  EXPECT_STREQ(record.szInfoTitle, L"Эмулятор ККТ") << "the text ran over the next field";
}

TEST_F(NoticeTest, DeletesThenAddsAndModifiesOnlyWhenTheAddFails) {
  const struct {
    const char* name;
    BOOL addSucceeds;
    std::vector<DWORD> messages;
  } rows[] = {
      {"add succeeds", TRUE, {NIM_DELETE, NIM_ADD}},
      {"add fails", FALSE, {NIM_DELETE, NIM_ADD, NIM_MODIFY}},
  };
  for (const auto& row : rows) {
    // The fixture is built once for the test, not for each row, so the requests of the row before
    // must be dropped here.
    requests().clear();
    addSucceeds() = row.addSucceeds;
    ShowTrayBalloon(nullptr, nullptr, u"text");
    EXPECT_EQ(Messages(), row.messages) << row.name;
    for (const ShellRequest& request : requests()) {
      EXPECT_EQ(memcmp(&request.record, &requests().front().record, sizeof request.record), 0)
          << row.name << ": every request carries the same record";
    }
  }
}

}  // namespace
}  // namespace orvane::testing
