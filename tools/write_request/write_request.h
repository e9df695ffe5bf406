// qm_write_request: a correction request file written from command-line
// options through the program's own request writer, so that a request is
// never made by editing a file by hand. One option per key of the request
// file (--Section.Key VALUE) and short forms for the common ones.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "application/correction_request.h"

namespace quillmend::tools {

// What an option's value is.
enum class RequestValue {
  kText,        // taken as it is
  kBoolean,     // TRUE or FALSE (also YES, NO, Y, N, T, F, 1, 0, -1)
  kNumber,      // a decimal number (ActionType)
  kHeading,     // MARC field text, "$" before each subfield code, "$$" a "$"
  kIndicators,  // two characters, a blank written B, # or _
};

// One option of the tool: --Section.Key, the key it sets, and its help.
struct RequestOption {
  std::string section, key;
  RequestValue value = RequestValue::kText;
  std::string help;
  std::string Name() const { return "--" + section + "." + key; }
};

// Every --Section.Key option, in the order of the file; [Multiple] TagN,
// IndicatorsN and FieldN stand for N = 1, 2, ...
const std::vector<RequestOption>& RequestOptions();

// What the command line asks for.
struct RequestCommand {
  application::CorrectionRequest request;
  std::string type = "NONE";  // [General] Type
  std::string path;           // the file to write
  bool help = false;
  bool scramble = false;  // --scramble: print the scrambled form of `secret`
  std::string secret;     // "-" reads one line of standard input
};

// The request the tool starts from: the reader's defaults, character set U.
application::CorrectionRequest DefaultRequest();

// Parses `args` (without the program's name); false with `error` set for
// anything it cannot take.
bool ParseRequestCommand(const std::vector<std::string>& args, RequestCommand& command, std::string& error);

// Writes the request to command.path, closed, its Type as given; "" when
// written, else why not: a file already there (never replaced), the
// writer's refusal, or a value intake would refuse, said as intake says
// it (the key and its fault).
std::string WriteRequestFile(RequestCommand& command);

// MARC text from the "$" form of the options; false for a "$" with no code.
bool HeadingFromDollars(std::string_view text, std::string& field);

// --help.
std::string RequestHelp();

}  // namespace quillmend::tools
