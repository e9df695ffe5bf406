// What BatchCat does to a record's exchange text itself, octet by octet,
// so that nothing else of the record is written anew.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmend::batchcat {

// `record` with `text` as its 005: the first 005 takes it, or a new one
// stands before the first field whose tag follows 005; the record length,
// base address and the directory's lengths and starts follow. Every other
// octet stays. Nothing when the leader or the directory cannot be read
// (entry map other than "45.."), or when the record would outgrow its
// five-digit length.
std::optional<std::string> WithField005(std::string_view record, std::string_view text);

}  // namespace quillmend::batchcat
