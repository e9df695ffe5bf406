// The check of a table-name prefix: the one piece of outside text the reader
// writes into its statements, so it may only name a schema. The validator
// checks the prefix it is given by the same rule before it hands it on.
#pragma once

#include <string_view>

namespace quillmend::ilsreader {

// True when `prefix` ends in "." and what stands before that "." is letters,
// digits, "_", "$" and "#" only ("." alone passes).
bool IsValidTableNamePrefix(std::string_view prefix);

}  // namespace quillmend::ilsreader
