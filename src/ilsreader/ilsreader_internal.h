// Helpers shared by the reader's and the ODBC layer's source files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/ascii.h"
#include "common/misc_non_utf8.h"
#include "ilsreader/quorle_dll_class6.h"

namespace quillmend::ilsreader {

// Shared routines the reader uses for hex-coded columns and settings.
using common::Hex2String;
using common::String2Hex;

// The component's version, reported by both objects as "major.minor.revision".
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionRevision = 1;
std::string VersionText();

// A number as the layer writes it into error texts: one blank before a
// number that is not negative ("Return: 100", "Return:  100" style).
std::string SignedText(std::int64_t n);

// Maps the ILS's Windows-style temporary paths ("c:\temp\...") into the
// private temporary folder; other paths are returned unchanged.
std::string LocalPath(std::string_view path);

// Creates `path` if missing and makes it readable by its owner only (0600),
// so a trace or debugging file never exposes what it will hold. False when
// the file cannot be created or is not a regular file.
bool MakePrivateFile(const std::string& path);

// A price stored as a whole number of the currency's smallest unit,
// written with `decimals` places after `delimiter` ("." when empty):
// 1234 is 12.34, 7 is 0.07, -5 is -0.05. Anything but a whole number, and
// any price with no decimals, stays as stored.
std::string FormatPrice(std::string_view stored, std::int32_t decimals, std::string_view delimiter);

// The reader compares by LIKE only against bound patterns made here, so
// that a "%" or "_" in a value is taken as itself: " LIKE ? ESCAPE '!'"
// with the pattern of the texts that begin with `prefix`.
inline constexpr std::string_view kLikeEscaped = " LIKE ? ESCAPE '!'";
std::string LikePrefixPattern(std::string_view prefix);
// The comparison of a column with `text`, for the SQL after the column's
// name: " = ?" with the text bound, or, when `begins`, the LIKE of the
// texts that begin with it; the value goes to `parameters`.
std::string EqualsOrBeginsWith(std::string_view text, bool begins, std::vector<ParameterValue>& parameters);
// The first `limit` octets of `text`, fewer when the cut would fall inside
// a UTF-8 character: a cut text never ends in half a character.
std::string_view CutAtCharacter(std::string_view text, size_t limit);
// " = ?" for one value, " IN (?, ?, ...)" for `count` of them.
std::string EqualsOrIn(size_t count);

}  // namespace quillmend::ilsreader
