// The real clipboard: ANSI bytes, Unicode text saved with no character lost under both code pages,
// and a clipboard held or never rendered by another program.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "capture_files.h"
#include "platform/clipbrd.h"
#include "platform/exceptions.h"
#include "support.h"

using namespace test_support;

namespace {

TEST(Clipboard, GivesTheTextBytesUpToTheFirstNul) {
  const struct {
    std::string set;
    std::string got;
  } cases[] = {
      {"a,b\nc,d", "a,b\nc,d"},
      {"\x95\x5c\t\x83\x5c\r\n", "\x95\x5c\t\x83\x5c\r\n"},
      {std::string("before\0after", 12), "before"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SetClipboardText(c.set);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
    EXPECT_EQ(Clipboard()->AsText(), c.got);
  }
}

TEST(Clipboard, NoTextWithAnImageOnly) {
  SetClipboardImage();
  EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
  EXPECT_EQ(Clipboard()->AsText(), "");
}

// Another program's window on its own thread, which either holds the clipboard open or owns it
// with CF_TEXT offered for rendering later, a rendering it then never does.
class OtherClipboardUser {
 public:
  enum Mode { kHolds, kNeverRenders };
  explicit OtherClipboardUser(Mode mode) : thread_([this, mode] { Run(mode); }) {
    // Pumping: taking the clipboard over sends this thread's old owner window a message.
    WaitUntil(
        [this] {
          MSG message;
          while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
          return ready_.load();
        },
        std::chrono::seconds(30));
  }
  ~OtherClipboardUser() {
    done_ = true;
    thread_.join();
  }
  bool Ready() const { return ready_; }

 private:
  void Run(Mode mode) {
    HWND window = ::CreateWindowExA(0, "STATIC", "other", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    nullptr, nullptr);
    // Wine's desktop reads the clipboard out to X after each change, holding it for a moment:
    // ready once it is this thread's, however long that takes.
    if (WaitUntil([&] { return done_ || ::OpenClipboard(window); }, std::chrono::seconds(20)) &&
        !done_) {
      if (mode == kNeverRenders) {
        ::EmptyClipboard();
        ::SetClipboardData(CF_TEXT, nullptr);
        ::CloseClipboard();
      }
      ready_ = true;
    }
    // Answers WM_RENDERFORMAT, as a static control does: with no data.
    for (MSG message; !done_;) {
      while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    if (mode == kHolds && ready_) ::CloseClipboard();
    ::DestroyWindow(window);
  }

  std::atomic<bool> ready_{false}, done_{false};
  std::thread thread_;
};

// Text that cannot be had is an error, never an empty capture.
TEST(Clipboard, TextThatCannotBeHadIsAnError) {
  const struct {
    OtherClipboardUser::Mode mode;
    const wchar_t* message;
    const char* failedCall;
    DWORD error;
  } cases[] = {
      {OtherClipboardUser::kHolds, L"clipboard is used by another program", "OpenClipboard",
       ERROR_ACCESS_DENIED},
      {OtherClipboardUser::kNeverRenders, L"text in clipboard cannot be read", "GetClipboardData",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.message));
    SetClipboardText("before");
    OtherClipboardUser other(c.mode);
    ASSERT_TRUE(other.Ready());
    EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT)) << "text is offered";
    const auto start = std::chrono::steady_clock::now();
    for (const auto& read :
         {+[] { Clipboard()->AsText(); }, +[] { Clipboard()->AsTextWithoutLoss(); }}) {
      try {
        read();
        ADD_FAILURE() << "read";
      } catch (const EClipboardError& error) {
        EXPECT_EQ(error.Message(), c.message);
        EXPECT_EQ(error.FailedCall(), c.failedCall);
        if (c.error != 0) {
          EXPECT_EQ(error.LastError(), c.error);
        }
      }
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    if (c.mode == OtherClipboardUser::kHolds) {
      EXPECT_GE(waited, std::chrono::milliseconds(2 * 1900)) << "each read waits about 2 s";
    }
  }
  SetClipboardText("after");
  EXPECT_EQ(Clipboard()->AsText(), "after");
}

// Clipboard managers hold the clipboard for moments after every change.
TEST(Clipboard, ABriefHoldIsWaitedFor) {
  SetClipboardText("waited for");
  std::atomic<bool> holding{false};
  std::thread holder([&] {
    HWND window = ::CreateWindowExA(0, "STATIC", "holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    nullptr, nullptr);
    if (::OpenClipboard(window)) {
      holding = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      ::CloseClipboard();
    }
    ::DestroyWindow(window);
  });
  WaitUntil([&] { return holding.load(); }, std::chrono::seconds(5));
  const bool held = holding;
  const AnsiString text = Clipboard()->AsText();
  holder.join();
  ASSERT_TRUE(held);
  EXPECT_EQ(text, "waited for");
}

// Run under code page 932 and under 1252. Text a Unicode program put on the clipboard is saved in
// the code page where it holds every character exactly, and as UTF-8 after a byte-order mark
// where it does not; an ANSI program's bytes are saved as they are.
TEST(Clipboard, TextIsSavedWithNoCharacterLost) {
  const std::string bom = "\xef\xbb\xbf";
  const struct {
    const char* what;
    std::u16string unicode;  // put as CF_UNICODETEXT, unless empty
    std::string ansi;        // put as CF_TEXT otherwise
    std::string under932, under1252;
  } cases[] = {
      {"ASCII", u"a,b\nc", "", "a,b\r\nc\r\n", "a,b\r\nc\r\n"},
      {"Japanese", u"\u91ce\u5bb6,\u8868", "", "\x96\xec\x89\xc6,\x95\x5c\r\n",
       bom + "\xe9\x87\x8e\xe5\xae\xb6,\xe8\xa1\xa8\r\n"},
      {"a best-fit character under 932", u"caf\u00e9", "", bom + "caf\xc3\xa9\r\n", "caf\xe9\r\n"},
      {"best-fit characters under 1252", u"\u0141\u00f3d\u017a", "",
       bom + "\xc5\x81\xc3\xb3"
             "d\xc5\xba\r\n",
       bom + "\xc5\x81\xc3\xb3"
             "d\xc5\xba\r\n"},
      // Not ASCII: under 1252 the byte 0x80 would read back as the euro sign.
      {"U+0080", u"a\u0080", "", "a\x80\r\n", bom + "a\xc2\x80\r\n"},
      {"a character outside the BMP", u"\U00020BB7\u91ce\u5bb6,\u2460", "",
       bom + "\xf0\xa0\xae\xb7\xe9\x87\x8e\xe5\xae\xb6,\xe2\x91\xa0\r\n",
       bom + "\xf0\xa0\xae\xb7\xe9\x87\x8e\xe5\xae\xb6,\xe2\x91\xa0\r\n"},
      {"a lone surrogate", std::u16string{u'a', 0xD842, u'b'}, "",
       bom + "a\xef\xbf\xbd"
             "b\r\n",
       bom + "a\xef\xbf\xbd"
             "b\r\n"},
      {"breaks and a NUL, fitting", std::u16string(u"a\r\nb\nc\rd\0e", 10), "",
       "a\r\nb\r\nc\r\nd\r\n", "a\r\nb\r\nc\r\nd\r\n"},
      {"breaks and a NUL, as UTF-8", std::u16string(u"\u00e9\n\r\u91ce\0x", 6), "",
       bom + "\xc3\xa9\r\n\r\n\xe9\x87\x8e\r\n", bom + "\xc3\xa9\r\n\r\n\xe9\x87\x8e\r\n"},
      {"ANSI bytes invalid in the code page", u"", "\x81\x20\xa0\xfd\xff\x81\x7f",
       "\x81\x20\xa0\xfd\xff\x81\x7f\r\n", "\x81\x20\xa0\xfd\xff\x81\x7f\r\n"},
  };
  ASSERT_TRUE(::GetACP() == 932 || ::GetACP() == 1252) << "code page " << ::GetACP();
  ScratchDir dir;
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.unicode.empty()) {
      SetClipboardText(c.ansi);
    } else {
      SetClipboardUnicodeText(c.unicode);
    }
    TStringList lines;
    ReadClipboardText(lines);
    const std::wstring name = CaptureFileName(dir / L"", ++number);
    lines.SaveToFile(name);
    const std::string saved = ReadBytes(name);
    EXPECT_EQ(saved, ::GetACP() == 932 ? c.under932 : c.under1252);
    if (saved.rfind(bom, 0) != 0) {
      EXPECT_EQ(saved, ExpectedFileBytes(Clipboard()->AsText())) << "the bytes CF_TEXT gives";
    }
  }
}

// Run under code page 932 and under 1252. Whether the code page holds a text exactly is decided
// as Windows documents the no-best-fit conversion: a text fits when converting it and back gives
// it again. Random texts from the ranges where code pages differ, surrogates and lone halves too.
TEST(Clipboard, TheCodePageDecisionAgreesWithARoundTrip) {
  const std::pair<char16_t, char16_t> ranges[] = {
      {0x20, 0x7E},     {0x80, 0xFF},     {0x100, 0x17F},   {0x2010, 0x2312}, {0x3000, 0x30FF},
      {0x4E00, 0x4E80}, {0xAC00, 0xAC40}, {0xD800, 0xDFFF}, {0xE000, 0xE010}, {0xFF01, 0xFFEF},
  };
  const auto roundTrip = [](const std::u16string& text) -> std::optional<std::string> {
    const auto wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    std::string ansi(text.size() * 2, '\0');
    ansi.resize(static_cast<std::size_t>(::WideCharToMultiByte(
        CP_ACP, 0, wide, length, ansi.data(), static_cast<int>(ansi.size()), nullptr, nullptr)));
    std::wstring back(text.size() * 2, L'\0');
    back.resize(static_cast<std::size_t>(
        ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), back.data(),
                              static_cast<int>(back.size()))));
    if (back != std::wstring(wide, text.size())) return std::nullopt;
    return ansi;
  };
  std::mt19937 random(20261212);
  int fitting = 0;
  for (int round = 0; round < 3000; ++round) {
    std::u16string text;
    const int length = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < length; ++i) {
      // Mostly one range a text, as real text is; sometimes any.
      const auto& [low, high] = ranges[(round + (random() % 4 == 0 ? random() : 0)) % 10];
      text += static_cast<char16_t>(low + random() % (high - low + 1));
    }
    const std::optional<AnsiString> decided = ExactAnsiText(text);
    const std::optional<std::string> reference = roundTrip(text);
    std::string units;
    for (const char16_t unit : text) units += " " + std::to_string(static_cast<unsigned>(unit));
    ASSERT_EQ(decided.has_value(), reference.has_value()) << "units" << units;
    if (decided) {
      EXPECT_EQ(*decided, *reference) << "units" << units;
      ++fitting;
    }
  }
  EXPECT_GT(fitting, 100) << "too few texts fit for the test to show much";
  EXPECT_LT(fitting, 2700) << "too few texts do not fit for the test to show much";
}

// The decision is made a piece at a time: a character at a piece's edge, a surrogate pair across
// it, and a character that does not fit in the first piece, in a later one or as the last unit,
// decide as the whole text converted at once does.
TEST(Clipboard, TheCodePageDecisionIsTheSameAtEveryPieceEdge) {
  const auto whole = [](const std::u16string& text) -> std::optional<std::string> {
    std::string ansi(text.size() * 2, '\0');
    BOOL usedDefault = FALSE;
    ansi.resize(static_cast<std::size_t>(::WideCharToMultiByte(
        CP_ACP, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(text.data()),
        static_cast<int>(text.size()), ansi.data(), static_cast<int>(ansi.size()), nullptr,
        &usedDefault)));
    if (usedDefault) return std::nullopt;
    return ansi;
  };
  constexpr std::size_t kEdge = kExactAnsiPieceUnits;
  // 表 (0x95 0x5C under 932), é (only under 1252), 𠮷 (a surrogate pair, in neither), a lone half.
  const std::u16string characters[] = {u"\u8868", u"\u00E9", u"\U00020BB7", u"\xD842"};
  int fitting = 0;
  for (const std::u16string& character : characters) {
    for (const std::size_t at : {std::size_t{0}, kEdge - 2, kEdge - 1, kEdge, 2 * kEdge + 5}) {
      for (const std::size_t after : {std::size_t{0}, std::size_t{1}, kEdge}) {
        const std::u16string text =
            std::u16string(at, u'a') + character + std::u16string(after, u'b');
        SCOPED_TRACE(testing::Message() << "unit " << static_cast<unsigned>(character[0]) << " at "
                                        << at << ", " << after << " after");
        const std::optional<AnsiString> decided = ExactAnsiText(text);
        const std::optional<std::string> reference = whole(text);
        ASSERT_EQ(decided.has_value(), reference.has_value());
        if (decided) {
          EXPECT_TRUE(SameBytes(*decided, *reference));
          ++fitting;
        }
      }
    }
  }
  EXPECT_GT(fitting, 0) << "some texts fit under either code page";
}

// The decision's room at its end, as numbers. In a code page of one-byte characters a text ends in
// a string of exactly its size. Under 932, whose characters take one byte or two, a text that goes
// on as its first piece began ends in at most an eighth more than its size; one that turns wider
// for good ends in exactly its size, what its rest takes at its widest; one that turns narrower,
// in no more than its widest, two bytes a unit.
TEST(Clipboard, TheCodePageDecisionEndsInRoomForTheTextItself) {
  constexpr std::size_t kPiece = kExactAnsiPieceUnits;
  enum class Room { kItsSize, kAnEighthMore, kItsWidest };
  // A character, and its bytes in the case's code page.
  struct Character {
    char16_t unit;
    std::string_view bytes;
  };
  const Character e{u'\u00E9', "\xE9"}, katakana{u'\uFF71', "\xB1"}, kanji{u'\u8868', "\x95\x5C"},
      ascii{u'a', "a"};
  struct Run {
    std::size_t units;
    Character character;
  };
  const struct {
    const char* shape;
    unsigned int codePage;
    std::vector<Run> runs;  // the text: these runs, so many times over
    std::size_t repeats;
    Room room;
  } cases[] = {
      {"9 pieces of one-byte characters", 1252, {{9 * kPiece, e}}, 1, Room::kItsSize},
      {"a piece and a unit", 1252, {{kPiece + 1, e}}, 1, Room::kItsSize},
      {"ASCII, then one character more",
       1252,
       {{5 * kPiece + 7, ascii}, {1, e}},
       1,
       Room::kItsSize},
      {"one-byte characters", 932, {{5 * kPiece + 7, katakana}}, 1, Room::kAnEighthMore},
      {"two-byte characters", 932, {{5 * kPiece, kanji}}, 1, Room::kItsSize},
      {"both in turn", 932, {{1, katakana}, {1, kanji}}, 2 * kPiece, Room::kAnEighthMore},
      {"turning wider for good", 932, {{kPiece, katakana}, {3 * kPiece, kanji}}, 1, Room::kItsSize},
      {"turning wider for a stretch",
       932,
       {{kPiece, katakana}, {8 * kPiece, kanji}, {kPiece / 2, katakana}},
       1,
       Room::kAnEighthMore},
      {"turning narrower", 932, {{kPiece, kanji}, {3 * kPiece, katakana}}, 1, Room::kItsWidest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shape << " in code page " << c.codePage);
    std::u16string text;
    std::string bytes;
    for (std::size_t i = 0; i < c.repeats; ++i) {
      for (const Run& run : c.runs) {
        text.append(run.units, run.character.unit);
        for (std::size_t unit = 0; unit < run.units; ++unit) bytes += run.character.bytes;
      }
    }
    const std::optional<AnsiString> decided = ExactAnsiTextIn(text, c.codePage);
    ASSERT_TRUE(decided.has_value());
    EXPECT_TRUE(SameBytes(*decided, bytes));
    const std::size_t size = bytes.size();
    switch (c.room) {
      case Room::kItsSize:
        EXPECT_EQ(decided->capacity(), size);
        break;
      case Room::kAnEighthMore:
        EXPECT_LE(decided->capacity(), size + size / 8) << "size " << size;
        break;
      case Room::kItsWidest:
        EXPECT_LE(decided->capacity(), 2 * text.size()) << "size " << size;
        break;
    }
  }
}

// Code pages of longer characters take none of the flags that tell a lost character. A UTF-8
// system code page and GB18030 hold every character, and a text with a lone surrogate, which they
// cannot hold, is not exact; UTF-7, which takes no flag at all, stands for the others. A character
// such a code page replaces unasked is caught by reading the bytes back: the GB18030 rows show that
// on Windows, where a lone surrogate becomes "?". Wine 8 has no GB18030, and none of its code pages
// of longer characters replaces anything unasked (it has UTF-7 and UTF-8 only, and every character
// of the BMP, lone surrogates included, goes to UTF-7 and back whole), so here no row can fail
// through the read-back.
class CodePageOfLongerCharacters : public testing::TestWithParam<unsigned int> {};

constexpr unsigned int kGb18030 = 54936;

TEST_P(CodePageOfLongerCharacters, TheDecisionReadsBackAsTheText) {
  const unsigned int codePage = GetParam();
  if (!::IsValidCodePage(codePage)) {
    GTEST_SKIP() << "no code page " << codePage << " here (Wine 8 has no GB18030)";
  }
  const std::u16string loneHigh{u'a', 0xD842, u'b'}, loneLow{u'a', 0xDFB7};
  const struct {
    unsigned int codePage;
    std::u16string text;
    bool fits;
    std::string bytes;  // where it fits; empty: any that read back as the text
  } cases[] = {
      {CP_UTF8, u"caf\u00e9,\u8868", true, "caf\xc3\xa9,\xe8\xa1\xa8"},
      {CP_UTF8, u"\U00020BB7\u0080", true, "\xf0\xa0\xae\xb7\xc2\x80"},
      {CP_UTF8, loneHigh, false, ""},
      {CP_UTF8, loneLow, false, ""},
      {kGb18030, u"caf\u00e9,\u8868", true, "caf\xa8\xa6,\xb1\xed"},
      {kGb18030, u"\U00020BB7\u0080", true, "\x95\x34\xb2\x35\x81\x30\x81\x30"},
      {kGb18030, loneHigh, false, ""},
      {kGb18030, loneLow, false, ""},
      {CP_UTF7, u"caf\u00e9,\u8868", true, ""},
      {CP_UTF7, u"\U00020BB7\u0080", true, ""},
  };
  int rows = 0;
  for (const auto& c : cases) {
    if (c.codePage != codePage) continue;
    ++rows;
    std::string units;
    for (const char16_t unit : c.text) units += " " + std::to_string(static_cast<unsigned>(unit));
    SCOPED_TRACE(testing::Message() << "units" << units);
    const std::optional<AnsiString> decided = ExactAnsiTextIn(c.text, codePage);
    ASSERT_EQ(decided.has_value(), c.fits);
    if (!decided) continue;
    if (!c.bytes.empty()) {
      EXPECT_EQ(*decided, c.bytes);
    }
    std::wstring back(c.text.size() + 1, L'\0');
    back.resize(static_cast<std::size_t>(
        ::MultiByteToWideChar(codePage, 0, decided->data(), static_cast<int>(decided->size()),
                              back.data(), static_cast<int>(back.size()))));
    EXPECT_EQ(back, std::wstring(c.text.begin(), c.text.end())) << "read back";
  }
  EXPECT_GT(rows, 0) << "no rows for code page " << codePage;
}

INSTANTIATE_TEST_SUITE_P(Clipboard, CodePageOfLongerCharacters,
                         testing::Values(CP_UTF8, kGb18030, CP_UTF7),
                         [](const testing::TestParamInfo<unsigned int>& param) {
                           return "CodePage" + std::to_string(param.param);
                         });

}  // namespace
