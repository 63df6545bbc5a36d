// The real morvel.exe's window, laid out for the dpi and font it finds, and what the exe carries.
#include <gtest/gtest.h>

#include "program_fixture.h"

using namespace program_test;

namespace {

// The parameter is the screen dpi that each instance runs under, taken from the values listed in
// INSTANTIATE_TEST_SUITE_P below.
class ProgramWindow : public Program, public ::testing::WithParamInterface<DWORD> {};

// The layout was made for a "0" 12 pixels high at 96 dpi: the font follows the screen's dpi, and
// the layout follows the height the font's "0" measures here.
TEST_P(ProgramWindow, FollowsTheMeasuredTextHeight) {
  const DWORD dpi = GetParam();
  // screen stays alive for the whole test, so the program started below sees this dpi from its
  // first window on.
  ScreenDpi screen(dpi);
  // The 12-pixel design height is scaled from 96 dpi with MulDiv, which rounds: 120 dpi asks for
  // -15 and 144 dpi for -18.
  const int h = ZeroHeightInFormFont(::MulDiv(-12, static_cast<int>(dpi), 96));
  // A zero height would make scale() below return 0 for every value, so the test stops here
  // instead.
  ASSERT_GT(h, 0);
  // Turns a design measure for a 12-pixel "0" into pixels with one rounded MulDiv: if the "0"
  // measures 16, 125 becomes 167 and 28 becomes 37.
  const auto scale = [h](int value) { return ::MulDiv(value, h, 12); };

  SetClipboardText("x");
  Process morvel = Start();
  HWND form = WaitForMainWindow(morvel);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(WindowText(form), "morvel");
  RECT window, client, button;
  ::GetWindowRect(form, &window);
  ::GetClientRect(form, &client);
  // The position is not scaled: the same 111, 222 is expected at every dpi.
  EXPECT_EQ(window.left, 111);
  EXPECT_EQ(window.top, 222);
  // The failure message reports the measured height, because the expected width depends on it.
  EXPECT_EQ(client.right, scale(125)) << "\"0\" measures " << h;
  EXPECT_EQ(client.bottom, scale(28));
  const LONG style = ::GetWindowLongA(form, GWL_STYLE);
  // All three bits must be set, so the mask is compared with itself rather than with nonzero.
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
            WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  // Both bits must be clear; either one alone fails this check.
  EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0) << "no maximise box, not resizable";

  HWND ok = Button(form);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(WindowText(ok), "OK");
  ::GetWindowRect(ok, &button);
  ::MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&button), 2);
  EXPECT_EQ(button.left, scale(40));
  EXPECT_EQ(button.top, 0);
  // The right edge is scale(121), not scale(40) + scale(81), so the rounding happens once on the
  // edge itself.
  EXPECT_EQ(button.right, scale(40 + 81));
  EXPECT_EQ(button.bottom, scale(25));
  Close(morvel, form);
}

// 96, 120, 144 and 192 dpi are the 100%, 125%, 150% and 200% display scales.
INSTANTIATE_TEST_SUITE_P(Dpi, ProgramWindow, ::testing::Values(96u, 120u, 144u, 192u));

// Copies the resource's bytes, with SizeofResource giving the length; a missing resource gives an
// empty string, so callers test emptiness for absence.
std::string ResourceBytes(HMODULE module, LPCSTR name, LPCSTR type) {
  HRSRC found = ::FindResourceA(module, name, type);
  if (!found) return {};
  const void* data = ::LockResource(::LoadResource(module, found));
  return std::string(static_cast<const char*>(data), ::SizeofResource(module, found));
}

TEST(Executable, CarriesItsIconVersionAndManifest) {
  // Loaded as a data file, the exe is mapped only for its resources and none of its code runs.
  HMODULE exe = ::LoadLibraryExA(kMorvel.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(exe, nullptr);
  for (int size : {32, 16}) {
    HICON icon = static_cast<HICON>(::LoadImageA(exe, "MAINICON", IMAGE_ICON, size, size, 0));
    EXPECT_NE(icon, nullptr) << size;
    ICONINFO info{};
    // GetIconInfo creates the mask and colour bitmaps, which the caller must delete; the
    // DeleteObject calls below do that for each size.
    ASSERT_TRUE(::GetIconInfo(icon, &info));
    BITMAP bitmap{};
    ::GetObjectA(info.hbmMask, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, size);
    ::DeleteObject(info.hbmMask);
    ::DeleteObject(info.hbmColor);
    ::DestroyIcon(icon);
  }
  // Resource type 24 is RT_MANIFEST, and id 1 is the manifest Windows reads when it starts an exe.
  const std::string manifest = ResourceBytes(exe, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(manifest.find("<dpiAware"), std::string::npos) << "system dpi on older Windows";
  // Windows tries the dpiAwareness values in order, so PerMonitorV2 comes first and PerMonitor is
  // used where V2 is not known.
  EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
  // Type 10 is RT_RCDATA; the resource is looked up by the name TFRMVELSA as it stands.
  EXPECT_FALSE(ResourceBytes(exe, "TFRMVELSA", MAKEINTRESOURCEA(10)).empty()) << "form description";
  ::FreeLibrary(exe);

  DWORD ignored = 0;
  // GetFileVersionInfoSizeA returns 0 when the exe has no version resource, which leaves the
  // string empty and makes the next assert fail.
  std::string version(::GetFileVersionInfoSizeA(kMorvel.c_str(), &ignored), '\0');
  ASSERT_FALSE(version.empty());
  ASSERT_TRUE(::GetFileVersionInfoA(kMorvel.c_str(), 0, static_cast<DWORD>(version.size()),
                                    version.data()));
  char* product = nullptr;
  UINT length = 0;
  // Only this one StringFileInfo block is read, so strings stored under another language and code
  // page block would not be found.
  ASSERT_TRUE(::VerQueryValueA(version.data(), "\\StringFileInfo\\041104B0\\ProductName",
                               reinterpret_cast<void**>(&product), &length));
  EXPECT_STREQ(product, "morvel");
  ASSERT_TRUE(::VerQueryValueA(version.data(), "\\StringFileInfo\\041104B0\\FileVersion",
                               reinterpret_cast<void**>(&product), &length));
  // The file version must equal MORVEL_VERSION as compiled into this test.
  EXPECT_STREQ(product, MORVEL_VERSION) << "the project version";
}

}  // namespace
