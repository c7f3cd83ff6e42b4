// eax: does the chosen sound driver support the EAX 2.0 listener
// properties? Answered with a throw-away hardware 3D buffer.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

// {0306A6A8-B224-11D2-99E5-0000E8D8C722}
extern const GUID DSPROPSETID_EAX20_ListenerProperties;
enum { DSPROPERTY_EAXLISTENER_ALLPARAMETERS = 1 };

// Opens the driver of SoundGUID, probes it, and closes it again.
bool HasEaxSupport(HWND window);
// Works on the current sound device; on true the probe objects are held.
bool ProbeEax(const WAVEFORMATEX *format);
void ReleaseEaxProbe();
bool QueryEaxListener();
