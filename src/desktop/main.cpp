// quillmend-desktop: the batch correction program in its desktop window.
#include "application/correction_run.h"
#include "application/notice_mail.h"
#include "desktop/desktop_front_end.h"

int main(int argc, char** argv) {
  quillmend::application::NoticeMail notices;
  quillmend::application::CorrectionRun run(notices);
  return quillmend::desktop::RunDesktopProgram(argc, argv, run);
}
