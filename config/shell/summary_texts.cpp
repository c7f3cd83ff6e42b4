/*
 * Turns the indices and options in a settings record into display texts, checking them before they
 * select an entry. The summary page rebuilds summaryTexts each time its tab becomes active, then
 * copies the texts into its controls.
 */
#include "config/shell/summary_texts.h"

#include <stdio.h>

#include "config/Sound/dx_sound/sound_driver_list.h"
#include "config/graphics/display_rules.h"

SummaryTexts summaryTexts;

namespace {

// Taking the array by reference keeps sizeof at the full 400 bytes; longer text is cut to fit its
// terminating zero.
void CopyText(char (&out)[SUMMARY_TEXT_SIZE], const char *text) {
  snprintf(out, sizeof out, "%s", text ? text : "");
}

}  // namespace

void BuildSummaryTextsFor(const SettingsRecord &record, SummaryTexts &texts) {
  uint32_t driver = GfxDriverIndex(record.graphics);
  // A negative count would cast to a huge unsigned value, so the fixed limit is tested as well.
  if (record.drivers && driver < static_cast<uint32_t>(record.driverCount) &&
      driver < MAX_DISPLAY_DRIVERS)
    CopyText(texts.displayDriver, record.drivers->entries[driver].description);
  else
    CopyText(texts.displayDriver, "");

  uint32_t renderer = GfxRenderer(record.graphics);
  if (renderer == RENDERER_SOFTWARE || renderer == RENDERER_HARDWARE)
    CopyText(texts.renderer, RendererNames[renderer]);
  else
    CopyText(texts.renderer, "UNKNOWN RENDERER!!!");

  switch (GfxScreenMode(record.graphics)) {
    case GFX_SCREEN_QUARTER:
      CopyText(texts.screenMode, "640 x 480 16bpp (Ćwierć ekranu)");
      break;
    case GFX_SCREEN_FULL:
      CopyText(texts.screenMode, "640 x 480 16bpp (Pełny Ekran)");
      break;
    default:
      break;
  }

  const SoundDriverEntry *sound =
      SoundDriverAt(record.soundDrivers, record.soundDriverCount,
                    SndDriverIndex(record.soundOptions));
  CopyText(texts.soundDriver, sound ? sound->description : "");

  int32_t port = record.midiPortIndex;
  if (port >= 0 && port < MAX_MIDI_PORTS) {
    const char *name = record.midiPorts[port].name;
    // The precision stops the read at the end of the name field, even when no terminating zero is
    // stored there.
    snprintf(texts.midiPort, sizeof texts.midiPort, "%.*s",
             static_cast<int>(sizeof record.midiPorts[port].name), name);
  } else {
    CopyText(texts.midiPort, "");
  }
}
