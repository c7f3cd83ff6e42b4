#include "installer/install_procedure.h"

namespace langmend {

const char* const kClosingMessage =
    "Za chwilę pojawi się okno programu cmd.exe, i to w tym oknie\n"
    "zakończy się proces instalacji.\n\n"
    "Proszę nie wyłączać okna programu cmd.exe, wyłączy się ono samo.\n"
    "Po tym, instalacja spolszczenia zostanie zakończona. Miłej zabawy!";

// The steps after the path was accepted; the procedure's order.
static void install(const InstallRequest& request, const std::string& exe,
                    const std::string& gamedir, InstallActions& actions) {
  const bool steam = request.edition == Edition::Steam;
  const std::string& src = request.sourceFolder;
  const std::string fieldScript = steam ? "field-steam.bat" : "field.bat";

  const std::string work = gamedir + "fld";
  const std::string exeBackup = gamedir + "vlmold.exe";
  const std::string config = gamedir + "vlmconfig.exe";
  const std::string configBackup = gamedir + "vlmconfigold.exe";

  actions.create_directory(work);
  actions.copy_file_no_overwrite(exe, exeBackup);
  // The Steam edition gets no configuration utility of ours, so the game's
  // own stays where the game looks for it.
  if (!steam) actions.rename_file(config, configBackup);
  actions.copy_file_no_overwrite(src + "\\unloc.exe", gamedir + "fld\\unloc.exe");
  actions.copy_file_no_overwrite(src + "\\field.loc", gamedir + "fld\\field.loc");
  actions.copy_file_no_overwrite(src + "\\" + fieldScript, gamedir + "fld\\" + fieldScript);
  if (!steam) actions.copy_file_no_overwrite(src + "\\VLMConfig.exe", config);

  // A failed patch throws out of here: the backups must outlive it.
  actions.apply_patch(src + "\\" + "patch-exe.txt", exe);

  if (!request.keepBackups) {
    actions.delete_file(exeBackup);
    if (!steam) actions.delete_file(configBackup);
  }
  actions.delete_file(src + "\\field.loc");
  actions.delete_file(src + "\\" + fieldScript);
  actions.delete_file(src + "\\VLMConfig.exe");

  actions.show_message(kClosingMessage);
  actions.start_script(gamedir + "fld\\" + fieldScript, gamedir + "fld\\");
  actions.end_process();
}

void run_installation(const InstallRequest& request, std::string& gamedir,
                      InstallActions& actions) {
  // The file-name check looks at the path the system will open: "E:VLM.exe"
  // means a folder of drive E:, not the prefix "E:". A path that cannot be
  // resolved is refused as a wrong one.
  std::string exe = request.exePath;
  if (!exe.empty()) {
    exe = actions.full_path(request.exePath);
    if (exe.empty()) throw wrong_executable_error(request.exePath, request.edition);
  }

  // Nothing is touched before the path is known to name the edition's
  // executable, and, when the patch list names the executable it was made
  // for, that this is it.
  const std::string prefix = game_folder_prefix(exe, request.edition);
  actions.check_target(request.sourceFolder + "\\" + "patch-exe.txt", exe);
  if (!actions.payload_ready()) return;
  const std::string before = gamedir;
  gamedir = prefix;
  try {
    install(request, exe, prefix, actions);
  } catch (...) {
    gamedir = before;
    throw;
  }
}

}  // namespace langmend
