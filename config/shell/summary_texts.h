// The five device texts of the summary page, built from the settings record
// alone. Free of windows.h.
#pragma once

#include "config/shell/settings_record.h"

// UTF-8: room for a MIDI port's whole name (MidiPortEntry).
enum { SUMMARY_TEXT_SIZE = 400 };

struct SummaryTexts {
  char displayDriver[SUMMARY_TEXT_SIZE];
  char renderer[SUMMARY_TEXT_SIZE];
  char screenMode[SUMMARY_TEXT_SIZE];
  char soundDriver[SUMMARY_TEXT_SIZE];
  char midiPort[SUMMARY_TEXT_SIZE];
};

extern SummaryTexts summaryTexts;

// Fills `texts` from the record. A screen mode other than the two known
// ones leaves its text as it was; an index with no entry in its list gives
// an empty text.
void BuildSummaryTextsFor(const SettingsRecord &record, SummaryTexts &texts);
