// quillmend: the batch correction program, headless.
#include "application/correction_run.h"
#include "application/headless_front_end.h"
#include "application/notice_mail.h"

// Runs the program headless; the mailer is declared before the run that is given it, and so
// outlives it.
int main(int argc, char** argv) {
  quillmend::application::NoticeMail notices;
  quillmend::application::CorrectionRun run(notices);
  return quillmend::application::RunHeadlessProgram(argc, argv, run);
}
