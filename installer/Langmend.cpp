// Langmend: installs the Polish translation of Velmora Saga into the game.
#include "installer/Unit1.h"
#include "installer/single_instance.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  Application->Initialize();
  Application->Title = kApplicationTitle;
  if (!FirstLangmend("TForm1", kApplicationTitle)) return 0;
  Form1 = new TForm1;
  Application->CreateForm(Form1);
  Application->Run();
  return 0;
}
