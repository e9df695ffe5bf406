// quillmend: the batch correction program, headless.
#include "application/headless_front_end.h"
#include "application/run_services.h"

int main(int argc, char** argv) {
  quillmend::application::NotBuiltServices services;
  return quillmend::application::RunHeadlessProgram(argc, argv, services);
}
