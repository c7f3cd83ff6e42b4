// What room_check decides on, learned from the package's folder and drive
// and from the extractor's own listing of the archive (so the size cannot
// drift from tr.7z).
#pragma once

#include <string>

#include "installer/install/room_check.h"

langmend::RoomFacts ProbeRoom(const std::string& folder, const std::string& extractor,
                              const std::string& archive);
