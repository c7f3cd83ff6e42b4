// The five device texts of the summary page.
#include "config/shell/summary_texts.h"

#include <gtest/gtest.h>
#include <string.h>

#include "config/Sound/dx_sound/sound_driver_list.h"
#include "config/graphics/display_rules.h"
#include "config/shell/system_info.h"

SystemInfo systemInfo;  // the graphics defaults read the clock

namespace {

class SummaryTextsTest : public testing::Test {
 protected:
  // Everything is zeroed before each test, so a text that a build does not write reads as empty.
  void SetUp() override {
    memset(&record_, 0, sizeof record_);
    memset(&texts_, 0, sizeof texts_);
    drivers_ = DisplayDriverList();
    // The cast only fits the literal to the field's type; writing through this pointer would be
    // undefined behaviour.
    drivers_.entries[0].description = const_cast<char *>("Primary Display");
    drivers_.entries[1].description = const_cast<char *>("Voodoo2");
    drivers_.count = 2;
    record_.drivers = &drivers_;
    // The count is held in the list and again in the record; both are set to 2 so that they agree
    // whichever one is read.
    record_.driverCount = 2;

    sound_ = SoundDriverList();
    sound_.entries[0].description = const_cast<char *>("Podstawowy dźwięk");
    sound_.entries[1].description = const_cast<char *>("SB Live!");
    sound_.count = 2;
    record_.soundDrivers = &sound_;
    record_.soundDriverCount = 2;

    // Port names are arrays inside the record, so they are copied, while the driver lists are
    // reached through pointers to the fixture's members.
    strcpy(record_.midiPorts[0].name, "Microsoft Synthesizer");
    strcpy(record_.midiPorts[1].name, "SB Live! Synth A");
    record_.midiPortCount = 2;
  }

  // Does not clear texts_, so a second build within one test starts from the texts of the first;
  // the screen mode cases need this.
  void Build(uint32_t graphics) {
    record_.graphics = graphics;
    BuildSummaryTextsFor(record_, texts_);
  }

  SettingsRecord record_;
  SummaryTexts texts_;
  DisplayDriverList drivers_;
  SoundDriverList sound_;
};

TEST_F(SummaryTextsTest, GraphicsTexts) {
  const char *kQuarter = "640 x 480 16bpp (Ćwierć ekranu)";
  const char *kFull = "640 x 480 16bpp (Pełny Ekran)";
  // The top hex digit picks the renderer, the next the driver and the third the screen mode:
  // 0x11100001 is Direct3D, driver 1, full screen. The order of the rows matters, as 0x10200000
  // has the unknown mode 2 and keeps the quarter screen text of the row before it.
  const struct {
    uint32_t graphics;
    const char *driver, *renderer, *screen;
  } cases[] = {
      {0x00000000, "Primary Display", "Renderer programowy", kQuarter},
      {0x11100001, "Voodoo2", "Akceleracja sprzętowa Direct3D", kFull},
      {0x20000000, "Primary Display", "UNKNOWN RENDERER!!!", kQuarter},
      // An unknown screen mode leaves the text of the last one shown.
      {0x10200000, "Primary Display", "Akceleracja sprzętowa Direct3D",
       kQuarter},
      {0x01100000, "Voodoo2", "Renderer programowy", kFull},
      {0xF1F00000, "Voodoo2", "UNKNOWN RENDERER!!!", kFull},
      // A driver index with no driver is never read.
      {0x02000000, "", "Renderer programowy", kQuarter},
      {0xFFFFFFFF, "", "UNKNOWN RENDERER!!!", kQuarter},
  };
  for (const auto &c : cases) {
    Build(c.graphics);
    EXPECT_STREQ(c.driver, texts_.displayDriver) << std::hex << c.graphics;
    EXPECT_STREQ(c.renderer, texts_.renderer) << std::hex << c.graphics;
    EXPECT_STREQ(c.screen, texts_.screenMode) << std::hex << c.graphics;
  }
}

// Nothing was shown before, so the zeroed text stays, where the last row of the table above keeps
// an earlier one.
TEST_F(SummaryTextsTest, UnknownScreenModeOnTheFirstBuildStaysEmpty) {
  Build(0xFFFFFFFF);
  EXPECT_STREQ("", texts_.screenMode);
}

TEST_F(SummaryTextsTest, SoundAndMidiTexts) {
  const struct {
    uint32_t soundOptions;
    int32_t midiPortIndex;
    const char *sound, *midi;
  } cases[] = {
      {0x00000000, 0, "Podstawowy dźwięk", "Microsoft Synthesizer"},
      {0x01100004, 1, "SB Live!", "SB Live! Synth A"},
      // A sound driver index beyond the list is not read.
      {0x02000000, 0, "", "Microsoft Synthesizer"},
      {0xFF000000, 0, "", "Microsoft Synthesizer"},
  };
  for (const auto &c : cases) {
    // The driver index sits in the top bits: 0x01100004 picks entry 1, and 0x02000000 is already
    // one past the two drivers.
    record_.soundOptions = c.soundOptions;
    record_.midiPortIndex = c.midiPortIndex;
    Build(0);
    EXPECT_STREQ(c.sound, texts_.soundDriver) << std::hex << c.soundOptions;
    EXPECT_STREQ(c.midi, texts_.midiPort);
  }
}

TEST_F(SummaryTextsTest, PortNameFillingAllItsBytes) {
  // Leaves no terminating zero in the field, so the copy has to stop at the field's size and add
  // the terminator itself.
  memset(record_.midiPorts[0].name, 'A', sizeof record_.midiPorts[0].name);
  Build(0);
  EXPECT_EQ(std::string(sizeof record_.midiPorts[0].name, 'A'), texts_.midiPort);
}

}  // namespace
