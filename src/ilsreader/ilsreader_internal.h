// Helpers shared by the reader's and the ODBC layer's source files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/ascii.h"
#include "common/misc_non_utf8.h"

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

// ASCII-only helpers.
bool ContainsAsciiNoCase(std::string_view text, std::string_view part);

}  // namespace quillmend::ilsreader
