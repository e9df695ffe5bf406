// Edits the catalogue's writers make to a record's exchange text before
// they store it: a control field set, a field added. Everything else stays
// octet for octet as it was (the data of other fields, their order in the
// data area, the leader but for its two lengths), so that a record is
// stored as its file held it but for what the writer had to change. A
// text set is put at the end of the data area, its entry where its tag
// falls in the directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmend::catalogue_index {

// The data of the first field `tag`, without its terminator; nullopt when
// there is none or the directory cannot be read.
std::optional<std::string_view> FieldData(std::string_view record, std::string_view tag);
// The data of every field `tag`, in directory order; none when the
// directory cannot be read.
std::vector<std::string_view> FieldsData(std::string_view record, std::string_view tag);

// `record` with the data of its first field `tag` replaced by `data`, or,
// when it has none, with a field `tag` added. "" when the directory cannot
// be read or a length would outgrow its digits.
std::string WithFieldData(std::string_view record, std::string_view tag, std::string_view data);

// `record` with a field `tag` holding `data` added, its entry after the
// last entry whose tag is not above `tag`. "" as for WithFieldData.
std::string WithFieldAdded(std::string_view record, std::string_view tag, std::string_view data);

}  // namespace quillmend::catalogue_index
