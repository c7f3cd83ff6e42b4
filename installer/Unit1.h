// The installer's one form: three screens over one set of controls, the
// slideshow, the countdown, and the watchers of the preparation scripts.
#pragma once

#include <string>

#include "installer/vcl/vcl.h"

using namespace vcl;

class TForm1 : public TForm {
public:
  TForm1();

  // Controls in creation order: later ones lie in front.
  TLabel* Label1;
  TImage* Image1;
  TLabel* powitanie;
  TLabel* Label2;
  TImage* Image2;
  TGroupBox* wersjagry;
  TRadioButton* RB_normal;
  TRadioButton* RB_steam;
  TEdit* exepath;
  TButton* bPrzeglad;
  TGroupBox* vlminstall_status;
  TLabel* vlmpl_status;
  TProgressBar* ProgressBar1;
  TFileListBox* FileListBox1;
  TGroupBox* exepatch_version;
  TRadioButton* patch_gf;
  TRadioButton* patch_ngf;
  TGroupBox* tr_version;
  TRadioButton* vlmpl_full;
  TRadioButton* vlmpl_wout;
  TCheckBox* backup_copy;
  TButton* Button1;
  TButton* Button2;
  TMemo* discspace;
  TMemo* Licencja;
  TButton* Zgoda;
  TButton* patching_battle;
  TButton* Button3;
  TButton* Button4;
  TButton* Button5;
  TOpenDialog* OpenDialog1;
  TTimer* Timer1;
  TTimer* Timer2;
  TTimer* Timer3;
  TTimer* Timer4;
  // Ticks while "Zainstaluj" waits for the payload's extraction.
  TTimer* extraction_wait;
  // Ticks while "Dalej >" checks the room on its worker thread.
  TTimer* room_wait;

  void Button1Click(TObject* Sender);
  void Timer4Timer(TObject* Sender);
  void ZgodaClick(TObject* Sender);
  void RB_steamClick(TObject* Sender);
  void RB_normalClick(TObject* Sender);
  void bPrzegladClick(TObject* Sender);
  void patching_battleClick(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void Button5Click(TObject* Sender);
  void extraction_waitTimer(TObject* Sender);
  void room_waitTimer(TObject* Sender);

private:
  void RunInstallation();
  void ShowWaiting(bool waiting);
  bool FormCloseQuery();
  void ShowRoomCheck(bool checking);
};

extern TForm1* Form1;

// The game-folder prefix, set by the installation procedure; while it is
// empty the stage scripts are looked for in the source folder.
extern std::string gamedir;

// The application title, also the caption of every message box.
extern const char* const kApplicationTitle;
