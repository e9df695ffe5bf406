// The program's own RTF (what the record display writes: a font table of
// two fonts, a colour table, \b, \fs, \cf, \par, \uN?, \'hh and the escaped
// braces and backslash) as the rich text Qt's text views show: HTML of
// spans. Nothing outside that subset is needed; an unknown control word is
// dropped and its group's text kept.
#pragma once

#include <string>
#include <string_view>

namespace quillmend::desktop {

// `rtf` as Qt rich text (UTF-8). Bold, the two fonts (\f1 the fixed-pitch
// one), the size in half-points and the colours of the colour table are
// kept; line breaks (\par, \line) become <br>. Text that is not RTF at all
// is shown as it stands.
std::string RtfToRichText(std::string_view rtf);

}  // namespace quillmend::desktop
