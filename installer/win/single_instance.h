// One Langmend at a time: a second one started while the first runs would
// start a second extractor over the same files.
#pragma once

// True for the first Langmend; a later one brings the first one's window
// (of WINDOW_CLASS, titled TITLE) forward and gets false.
bool FirstLangmend(const char* windowClass, const char* title);
