// A coded 034 for each 255 of a record that has none: the scale from the
// "1:" ratios of 255 $a, the bounding coordinates from 255 $c.
#include <cmath>
#include <string>
#include <vector>

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"
#include "validation/orvik_class_utf8.h"

namespace quillmend::validation {
namespace {

constexpr char kDelimiter = '\x1f';

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The leading run of `set` characters of `text`, its commas removed.
std::string LeadingRun(std::string_view text, std::string_view set) {
  std::string out;
  for (const char c : text) {
    if (set.find(c) == std::string_view::npos) break;
    if (c != ',') out += c;
  }
  return out;
}

// Drops the leading non-digits of `text`, then takes its leading digits.
std::string NextDigits(std::string_view& text) {
  while (!text.empty() && !IsDigit(text.front())) text.remove_prefix(1);
  std::size_t n = 0;
  while (n < text.size() && IsDigit(text[n])) ++n;
  const std::string run(text.substr(0, n));
  text.remove_prefix(n);
  return run;
}

// The last `width` characters of `value` padded on the left with zeros.
std::string Padded(std::string_view value, std::size_t width) {
  const std::string padded = std::string(width, '0') + std::string(value);
  return padded.substr(padded.size() - width);
}

}  // namespace

std::string OrvikClassUtf8::Create034FieldsFrom255ConvertA(std::string_view text) {
  std::string second;
  const std::size_t hyphen = text.find('-');
  if (hyphen != std::string_view::npos) {
    std::string_view after = common::Trim(text.substr(hyphen + 1));
    if (after.substr(0, 2) == "1:") second = LeadingRun(common::Trim(after.substr(2)), "0123456789,");
  }
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return {};
  const std::string_view before = common::Trim(text.substr(0, colon));
  if (before.empty() || before.back() != '1') return {};
  const std::string first = LeadingRun(common::Trim(text.substr(colon + 1)), "0123456789,");
  if (first.empty()) return {};
  std::string out = std::string(1, kDelimiter) + "b" + first;
  if (!second.empty()) out += std::string(1, kDelimiter) + "b" + second;
  return out;
}

std::string OrvikClassUtf8::Create034FieldsFrom255ConvertCoordinate(std::string_view text) {
  std::string_view rest = text;
  std::string degrees = NextDigits(rest);
  rest = common::Trim(rest);
  const bool decimal = !rest.empty() && rest.front() == '.';
  std::string minutes = NextDigits(rest);
  std::string seconds = NextDigits(rest);
  if (decimal) {
    // Four decimal places of the fraction, in minutes and seconds; a
    // rounding up to 60 seconds carries into the minutes, and 60 minutes
    // into the degrees.
    const double fraction = std::round(std::stod("0." + (minutes.empty() ? std::string("0") : minutes)) * 10000.0) / 10000.0;
    const double product = fraction * 60.0;
    long whole_minutes = static_cast<long>(std::floor(product));
    long whole_seconds = std::lrint((product - static_cast<double>(whole_minutes)) * 60.0);
    if (whole_seconds >= 60) {
      whole_seconds -= 60;
      ++whole_minutes;
    }
    if (whole_minutes >= 60) {
      whole_minutes -= 60;
      degrees = std::to_string(std::stoi(Padded(degrees, 3)) + 1);
    }
    minutes = std::to_string(whole_minutes);
    seconds = std::to_string(whole_seconds);
  }
  return Padded(degrees, 3) + Padded(minutes, 2) + Padded(seconds, 2);
}

std::string OrvikClassUtf8::Create034FieldsFrom255ConvertC(std::string_view sInC) {
  std::vector<std::string> longitudes;
  std::vector<std::string> latitudes;
  char previous = 0;
  std::string collected;
  const auto close = [&] {
    if ((previous == 'N' || previous == 'S') && latitudes.size() < 2) {
      latitudes.push_back(previous + Create034FieldsFrom255ConvertCoordinate(collected));
    } else if ((previous == 'E' || previous == 'W') && longitudes.size() < 2) {
      longitudes.push_back(previous + Create034FieldsFrom255ConvertCoordinate(collected));
    }
    collected.clear();
  };
  for (const char c : sInC) {
    if (c == 'N' || c == 'E' || c == 'W' || c == 'S') {
      close();
      previous = c;
    } else {
      collected += c;
    }
  }
  close();
  if (longitudes.size() == 2 && longitudes[0][0] == 'E' && longitudes[1][0] == 'W') std::swap(longitudes[0], longitudes[1]);
  if (latitudes.size() == 2 && latitudes[0][0] == 'S' && latitudes[1][0] == 'N') std::swap(latitudes[0], latitudes[1]);
  std::string out;
  const std::string delimiter(1, kDelimiter);
  for (std::size_t i = 0; i < longitudes.size(); ++i) out += delimiter + (i == 0 ? "d" : "e") + longitudes[i];
  for (std::size_t i = 0; i < latitudes.size(); ++i) out += delimiter + (i == 0 ? "f" : "g") + latitudes[i];
  return out;
}

void OrvikClassUtf8::MyCreate034From255() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (record.FldFindFirst("034") || !record.FldFindFirst("255")) return;
  std::vector<std::string> fields;
  for (bool found = record.FldFindFirst("255"); found; found = record.FldFindNext("255")) {
    if (record.SfdFindFirst("defg")) continue;
    const std::string scale = record.SfdFindFirst("a") ? Create034FieldsFrom255ConvertA(record.SfdText()) : "";
    const std::string coordinates = record.SfdFindFirst("c") ? Create034FieldsFrom255ConvertC(record.SfdText()) : "";
    if (!scale.empty() || !coordinates.empty()) fields.push_back(std::string(1, kDelimiter) + "aa" + scale + coordinates);
  }
  const std::string b = std::string(1, kDelimiter) + "b";
  for (const std::string& text : fields) {
    const std::size_t first = text.find(b);
    const char* indicators = first == std::string::npos ? "0 " : text.find(b, first + 1) != std::string::npos ? "3 " : "1 ";
    record.FldAdd("034", indicators, text, false);
    marc_record_modified_ = true;
  }
}

}  // namespace quillmend::validation
