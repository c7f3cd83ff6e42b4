// What room_check decides on, learned from the package's folder and drive
// and from the extractor's own listing of the archive (so the size cannot
// drift from tr.7z).
#pragma once

#include <string>

#include "installer/install/room_check.h"

#include <windows.h>

// `cancel`, when given, is an event that ends the listing early (the facts
// then say the size is unknown).
langmend::RoomFacts ProbeRoom(const std::string& folder, const std::string& extractor,
                              const std::string& archive, HANDLE cancel = nullptr);

// ProbeRoom on a thread of its own, so that the window goes on meanwhile
// (it repaints, moves and closes) while an antivirus scans the archive
// that is being listed.
class RoomProbeThread {
public:
  RoomProbeThread();
  ~RoomProbeThread();
  RoomProbeThread(const RoomProbeThread&) = delete;
  RoomProbeThread& operator=(const RoomProbeThread&) = delete;

  // False when the thread could not be started: the probe then ran here.
  bool Start(const std::string& folder, const std::string& extractor, const std::string& archive);
  bool Running() const { return thread_ != nullptr; }
  // True once the probe has ended; the facts are then in `facts`.
  bool Done(langmend::RoomFacts& facts);
  // Ends the listing (its process, in the job or not) and waits for the
  // thread.
  void Cancel();

private:
  static DWORD WINAPI Run(LPVOID self);

  std::string folder_, extractor_, archive_;
  langmend::RoomFacts facts_;
  HANDLE thread_ = nullptr;
  HANDLE cancel_ = nullptr;
};
