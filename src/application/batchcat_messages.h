// The sentences shown for the cataloguing interface's return codes: one
// for each code, operation and kind of record, for report lines and boxes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmend::application {

// The sentence for `code` answered to the operation `action` ("A" add, "D"
// delete, "C" connect, "U" update) on records of `kind` ("B", "H", "I",
// "C" item barcode, "S" item status code). `status` is set to 0 for
// success, 2 for codes about the connection, the database or record
// numbering, 1 for every other code.
std::string BatchCatMessage(std::int64_t code, std::int16_t& status, std::string_view action, std::string_view kind);

}  // namespace quillmend::application
