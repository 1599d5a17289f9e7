// Loading a language file into the panel's text entries and global font.
#include "panel/look/language_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/panel/language_fixture.h"
#include "tests/support/host_files.h"
#include "tests/support/test_machine.h"
#include "ui/sysutils.h"

namespace panel_test {
namespace {

using panel::LanguageTexts;
using panel::PanelTextEntry;

constexpr const wchar_t* kFile = L"C:\\Lang\\Language.ini";

class LoadLanguageTest : public ::testing::Test {
 protected:
  void Write(const std::string& text) { test::WriteMachineFile(machine_, "Lang/Language.ini", text); }
  // Starts from fresh texts on each call, so nothing carries over between cases. Tests about what
  // a load clears or keeps call panel::LoadLanguage themselves, with texts they filled beforehand.
  LanguageTexts Load(bool oldVersion = false) {
    LanguageTexts texts;
    panel::LoadLanguage(kFile, oldVersion, texts);
    return texts;
  }

  test::TestMachine machine_;
};

TEST_F(LoadLanguageTest, EachItemFillsItsFieldAndEmptyItemsStayAbsent) {
  const std::wstring longText(200, L'x');
  const std::wstring longFont(80, L'F');
  // The items stand in the order text, up colour, down colour, font, size, left, top, width,
  // height, page. In "S1,0,,,,,5" the 5 is therefore the seventh item, the top, and the 0 is a
  // given up colour, not a missing one. Quotes keep a comma inside the text. The page has no
  // absent state: without a tenth item it is the section's.
  const struct {
    std::string value;  // of [EQ] LabelEQS1, whose section's page is 1
    std::wstring text;
    bool hasUp, hasDown;
    DWORD up, down;
    std::wstring font;
    int size, left, top, width, height, page;  // -1: not given
  } cases[] = {
      {"S1,255,65535,Arial,12,10,20,30,40,3", L"S1", true, true, 255, 65535, L"Arial", 12, 10, 20, 30, 40, 3},
      {"\"1,2 kHz\",,,,9", L"1,2 kHz", false, false, 0, 0, L"", 9, -1, -1, -1, -1, 1},
      {"", L"", false, false, 0, 0, L"", -1, -1, -1, -1, -1, 1},
      {"(null)", L"(null)", false, false, 0, 0, L"", -1, -1, -1, -1, -1, 1},
      {",,,,,,,,,3", L"", false, false, 0, 0, L"", -1, -1, -1, -1, -1, 3},
      {"S1,0,,,,,5", L"S1", true, false, 0, 0, L"", -1, -1, 5, -1, -1, 1},
      // Ten slots: later items are not read, so they cannot fail the load.
      {"S1,,,,,,,,,0,junk,more", L"S1", false, false, 0, 0, L"", -1, -1, -1, -1, -1, 0},
      // Slots of 127 characters; the font name keeps 63 of them.
      {std::string(130, 'x') + ",1,," + std::string(70, 'F'), longText.substr(0, 127), true, false, 1, 0,
       longFont.substr(0, 63), -1, -1, -1, -1, -1, 1},
      // The value is read into 255 characters: what is past them is lost.
      {std::string(300, 'x') + ",1", longText.substr(0, 127), false, false, 0, 0, L"", -1, -1, -1, -1, -1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Write("[EQ]\nLabelEQS1=" + c.value + "\n");
    const PanelTextEntry entry = Load().Text(L"LabelEQS1");
    // An empty text is a valid result: other items of the same line still count, as in
    // ",,,,,,,,,3", which sets only the page.
    EXPECT_EQ(entry.text, c.text);
    EXPECT_EQ(entry.hasUpColor, c.hasUp);
    EXPECT_EQ(entry.hasDownColor, c.hasDown);
    // A colour's value is compared only when it was given; 0 is a real colour, so the flag alone
    // tells absent from black.
    if (c.hasUp) {
      EXPECT_EQ(entry.upColor, c.up);
    }
    if (c.hasDown) {
      EXPECT_EQ(entry.downColor, c.down);
    }
    EXPECT_EQ(entry.hasFont, !c.font.empty());
    EXPECT_EQ(entry.fontName, c.font);
    // Pairs each number with its flag, so that one loop can check that the flag is off exactly
    // where the table holds -1.
    const struct {
      bool has;
      int value, expected;
    } numbers[] = {{entry.hasFontSize, entry.fontSize, c.size},
                   {entry.hasLeft, entry.left, c.left},
                   {entry.hasTop, entry.top, c.top},
                   {entry.hasWidth, entry.width, c.width},
                   {entry.hasHeight, entry.height, c.height}};
    for (const auto& n : numbers) {
      EXPECT_EQ(n.has, n.expected != -1);
      if (n.has) {
        EXPECT_EQ(n.value, n.expected);
      }
    }
    EXPECT_EQ(entry.page, c.page);
  }
}

TEST_F(LoadLanguageTest, EachSectionGivesItsPageAndTheMisspelledKeyIsRead) {
  // One key per section. The page depends on the section's name and not on its place in the file:
  // [3D] stands third here and gives page 5, while [Main] and [About] both give 0.
  Write(
      "[Main]\nLabelMenu1=Save\n[EQ]\nLableEQ3DEnable=3D\nLabelEQ3DEnable=wrong\n[3D]\nLabel3DFBM=FBM\n"
      "[Effect]\nLabelEffectTheater=Theater\n[Mic]\nLabelMicMute=Mute\n[Virtual7ch1]\nLabel7ch1Reset=Reset\n"
      "[LED]\nColorFastLabel=Fast\n[ENC]\nLabelENCValue=0\n[VoiceMagic]\nVMEffect2Label=Deep\n"
      "[About]\nLabelWeb=www\n");
  const LanguageTexts texts = Load();
  const struct {
    const wchar_t* key;
    const wchar_t* text;
    int page;
  } cases[] = {
      {L"LabelMenu1", L"Save", 0},     {L"LableEQ3DEnable", L"3D", 1},
      {L"Label3DFBM", L"FBM", 5},      {L"LabelEffectTheater", L"Theater", 2},
      {L"LabelMicMute", L"Mute", 3},   {L"Label7ch1Reset", L"Reset", 4},
      {L"ColorFastLabel", L"Fast", 6}, {L"LabelENCValue", L"0", 7},
      {L"VMEffect2Label", L"Deep", 8}, {L"LabelWeb", L"www", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(texts.Text(c.key).text, c.text) << base::WideToUtf8(c.key);
    EXPECT_EQ(texts.Text(c.key).page, c.page) << base::WideToUtf8(c.key);
  }
  // Asking for an unknown key gives an entry with empty text instead of failing.
  EXPECT_EQ(texts.Text(L"LabelEQ3DEnable").text, L"") << "not a key of the panel";
}

TEST_F(LoadLanguageTest, GlobalFontTakesFirstItemsAndDefaultsWhenAbsent) {
  // Colours may be decimal or hexadecimal with a leading $, and only the first item of ColorUp
  // counts. The font is not split at commas, unlike the items of a label line.
  Write("[GlobalFont]\nColorUp=15130328,1\nColorDown=$FFFFFF\nFont=Segoe UI, Bold\nFontSize=9\n");
  panel::GlobalFont global = Load().global;
  EXPECT_EQ(global.colorUp, 15130328u);
  EXPECT_EQ(global.colorDown, 0xFFFFFFu);
  EXPECT_EQ(global.font, L"Segoe UI, Bold") << "the whole value";
  EXPECT_EQ(global.fontSize, 9);

  // The second load has no colours and an empty size: colours fall back to 0 and the size to -1.
  // The font name is cut from 80 to 67 characters, a different limit from the 63 of a label's
  // font.
  Write("[GlobalFont]\nFont=" + std::string(80, 'F') + "\nFontSize=\n");
  global = Load().global;
  EXPECT_EQ(global.colorUp, 0u);
  EXPECT_EQ(global.colorDown, 0u);
  EXPECT_EQ(global.font, std::wstring(67, L'F'));
  EXPECT_EQ(global.fontSize, -1);
}

TEST_F(LoadLanguageTest, ANonNumberFailsTheLoadAndKeepsWhatCameBefore) {
  // The bad item stands in turn as up colour, down colour, size, left, page and height, then in
  // the global section. "12 x" and "1O", with a letter O, show that leading digits are not enough.
  const struct {
    std::string lines;
    std::string bad;  // the item the error names
  } cases[] = {
      {"[EQ]\nLabelEQEnable=EQ,red\n", "red"},         {"[EQ]\nLabelEQEnable=EQ,,12 x\n", "12 x"},
      {"[EQ]\nLabelEQEnable=EQ,,,Arial,big\n", "big"}, {"[EQ]\nLabelEQEnable=EQ,,,,,1O\n", "1O"},
      {"[EQ]\nLabelEQEnable=EQ,,,,,,,,,p\n", "p"},     {"[EQ]\nLabelEQEnable=EQ,,,,,,,,x9,1\n", "x9"},
      {"[GlobalFont]\nFontSize=nine\n", "nine"},       {"[GlobalFont]\nColorUp=white\n", "white"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    Write("[Main]\nLabelMenu1=Save\n" + c.lines + "[ENC]\nENCFunctionLabel=ENC\n");
    LanguageTexts texts;
    // Leftover text of an earlier language. Its key stands after the bad line, so it can end up
    // empty only if the load clears the entries before it reads.
    EntryOf(texts, L"ENCFunctionLabel").text = L"from the last language";
    try {
      panel::LoadLanguage(kFile, false, texts);
      ADD_FAILURE() << "loaded";
    } catch (const ui::EConvertError& error) {
      EXPECT_EQ(base::WideToUtf8(error.Message()), "'" + c.bad + "' is not a valid integer value");
    }
    // [GlobalFont] is read before the labels although it stands after [Main] in this file. When it
    // fails, LabelMenu1 has not been read yet and stays empty; when [EQ] fails, LabelMenu1 is
    // already filled.
    const bool globalFailed = c.lines.starts_with("[GlobalFont]");
    EXPECT_EQ(texts.Text(L"LabelMenu1").text, globalFailed ? L"" : L"Save");
    EXPECT_EQ(texts.Text(L"LabelEQEnable").text, L"");
    EXPECT_EQ(texts.Text(L"ENCFunctionLabel").text, L"") << "cleared, never read";
  }
}

TEST_F(LoadLanguageTest, OldVersionMovesTheGivenCoordinatesOfPagedSections) {
  // In an old version, coordinates of [EQ] move by 392 to the right and 104 down: 10, 20 becomes
  // 402, 124. [Main] stays where it is. LabelEQS3 names page 0 as its own page and is moved all
  // the same.
  Write(
      "[Main]\nLabelSX=S1,,,,9,10,20\n[EQ]\nLabelEQS1=S1,,,,9,10,20\nLabelEQS2=S2,,,,9,,20\n"
      "LabelEQS3=S3,,,,9,10,20,,,0\n");
  const struct {
    bool oldVersion;
    const wchar_t* key;
    int left, top;
  } cases[] = {
      {true, L"LabelSX", 10, 20},    {true, L"LabelEQS1", 402, 124},
      {true, L"LabelEQS2", 0, 124},  {true, L"LabelEQS3", 402, 124},  // the section's page counts
      {false, L"LabelEQS1", 10, 20},
  };
  for (const auto& c : cases) {
    const PanelTextEntry entry = Load(c.oldVersion).Text(c.key);
    EXPECT_EQ(entry.left, c.left) << base::WideToUtf8(c.key);
    EXPECT_EQ(entry.top, c.top) << base::WideToUtf8(c.key);
  }
  // The move must not turn a missing coordinate into a given one: the left stays 0 and unset while
  // the top of the same entry is moved.
  EXPECT_FALSE(Load(true).Text(L"LabelEQS2").hasLeft);
}

TEST_F(LoadLanguageTest, AMissingFileGivesEmptyTextsAndNoGlobalFont) {
  // Text and font size are filled first to show that a missing file clears what was there and
  // throws nothing.
  LanguageTexts texts;
  EntryOf(texts, L"LabelMenu1").text = L"Save";
  texts.global.fontSize = 12;
  panel::LoadLanguage(L"C:\\Nowhere\\Language.ini", false, texts);
  for (const PanelTextEntry& entry : texts.entries) EXPECT_EQ(entry.text, L"");
  EXPECT_EQ(texts.global.fontSize, -1);
  EXPECT_EQ(texts.global.font, L"");
}

}  // namespace
}  // namespace panel_test
