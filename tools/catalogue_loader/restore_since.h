// qm_load_catalogue --restore-since: gives every bibliographic record
// updated since a moment the text it had before the earliest such update,
// through BatchCat, so that the index and the headings' counts follow and
// the restore is itself an update the history keeps.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quillmend::tools {

// The option that asks for a restore instead of a load.
inline constexpr const char* kRestoreSinceOption = "--restore-since";

// True when `args` (the command line without the program's name) asks for
// a restore.
bool AsksForRestore(const std::vector<std::string>& args);

// Runs `--restore-since TIME --ils-ini DIR --uid NAME --pwd-env VAR
// [--operator NAME]`: TIME as the batch program's --start-at takes it,
// DIR the folder of the library system's settings file, NAME and the
// password in VAR the cataloguing operator BatchCat logs in as; with
// --operator only the updates of that operator are undone, and a record
// another operator updated since TIME is left. Each record restored is a
// line on `out`, each one left or refused a line on `err`, then a summary.
// Exit status: 0 every record updated since TIME restored, 1 some left or
// refused (or the catalogue failed), 2 a usage error.
int RestoreSince(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quillmend::tools
