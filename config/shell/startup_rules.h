// The start-up's rules over plain values: the exit codes and the check of
// the device lists. Free of windows.h.
#pragma once

// Exit codes of the start-up sequence.
enum {
  EXIT_PAGE_FAILED = 2,
  EXIT_NO_REGISTRY_KEY = 16,
  EXIT_NO_SOUND_DRIVER = 0x40,
  EXIT_NO_MIDI_PORT = 0x80,
  EXIT_NO_DISPLAY_DRIVER = 0x800,
};

extern const char NoDisplayDriverMessage[];
extern const char NoSoundDriverMessage[];
extern const char NoMidiPortMessage[];

// One message for each kind of device that was not found, display drivers,
// sound drivers and MIDI ports in this order; the result ORs their exit
// codes (0 when every kind is there).
int CheckDeviceCounts(int displayDrivers, int soundDrivers, int midiPorts,
                      void (*showError)(const char *text));
