// quillmend-desktop: the batch correction program in its desktop window.
#include "application/run_services.h"
#include "desktop/desktop_front_end.h"

int main(int argc, char** argv) {
  quillmend::application::NotBuiltServices services;
  return quillmend::desktop::RunDesktopProgram(argc, argv, services);
}
