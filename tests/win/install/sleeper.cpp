// A stand-in for 7-Zip that runs until it is ended (at most a minute).
#include <windows.h>

int main() {
  Sleep(60000);
  return 0;
}
