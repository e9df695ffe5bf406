// qm_write_request: writes a correction request file from its options (see
// --help).
#include <iostream>
#include <string>
#include <vector>

#include "application/password_scramble.h"
#include "write_request/write_request.h"

int main(int argc, char** argv) {
  using namespace quillmend::tools;
  const std::vector<std::string> args(argv + 1, argv + argc);
  RequestCommand command;
  std::string error;
  if (!ParseRequestCommand(args, command, error)) {
    std::cerr << "qm_write_request: " << error << "\n(try --help)\n";
    return 2;
  }
  if (command.help) {
    std::cout << RequestHelp();
    return 0;
  }
  if (command.scramble) {
    std::string secret = command.secret;
    // A password read from standard input stays off the command line.
    if (secret == "-" && !std::getline(std::cin, secret)) secret.clear();
    quillmend::application::PasswordScrambler scrambler;
    std::cout << scrambler.ScramblePassword(secret) << "\n";
    return 0;
  }
  const std::string refused = WriteRequestFile(command);
  if (!refused.empty()) {
    std::cerr << "qm_write_request: " << refused << "\n";
    return 1;
  }
  return 0;
}
