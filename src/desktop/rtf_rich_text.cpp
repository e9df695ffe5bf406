#include "desktop/rtf_rich_text.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace quillmend::desktop {
namespace {

// Windows-1252 octets 0x80 to 0x9F as Unicode (0 where none).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

struct Style {
  bool bold = false;
  int font = 0;
  int half_points = 24;
  int colour = 0;
  bool skip = false;  // a destination whose text is not shown
  friend bool operator==(const Style&, const Style&) = default;
};

class Converter {
 public:
  explicit Converter(std::string_view rtf) : rtf_(rtf) {}

  std::string Run() {
    out_ = "<html><body style=\"white-space: pre-wrap\">";
    while (at_ < rtf_.size()) {
      const char c = rtf_[at_];
      if (c == '{') {
        ++at_;
        stack_.push_back(style_);
        group_start_ = true;
      } else if (c == '}') {
        ++at_;
        if (!stack_.empty()) {
          style_ = stack_.back();
          stack_.pop_back();
        }
        group_start_ = false;
      } else if (c == '\\') {
        ControlWord();
      } else if (c == '\r' || c == '\n') {
        ++at_;
      } else {
        ++at_;
        Text(static_cast<unsigned char>(c));
      }
    }
    CloseSpan();
    out_ += "</body></html>";
    return out_;
  }

 private:
  void ControlWord() {
    const bool at_group_start = group_start_;
    group_start_ = false;
    ++at_;  // the backslash
    if (at_ >= rtf_.size()) return;
    const char c = rtf_[at_];
    if (!IsLetter(c)) {
      ++at_;
      if (c == '\'' && at_ + 2 <= rtf_.size() && HexValue(rtf_[at_]) >= 0 && HexValue(rtf_[at_ + 1]) >= 0) {
        const int octet = HexValue(rtf_[at_]) * 16 + HexValue(rtf_[at_ + 1]);
        at_ += 2;
        if (octet >= 0x80 && octet < 0xA0) {
          if (kCp1252High[octet - 0x80] != 0) Code(kCp1252High[octet - 0x80]);
        } else {
          Code(static_cast<std::uint32_t>(octet));
        }
      } else if (c == '*') {
        style_.skip = true;  // an ignorable destination
      } else if (c == '~') {
        Code(0xA0);
      } else {
        Text(static_cast<unsigned char>(c));  // \\ \{ \} and the like
      }
      return;
    }
    std::string word;
    while (at_ < rtf_.size() && IsLetter(rtf_[at_])) word += rtf_[at_++];
    bool has_number = false, negative = false;
    long number = 0;
    if (at_ < rtf_.size() && rtf_[at_] == '-') {
      negative = true;
      ++at_;
    }
    while (at_ < rtf_.size() && rtf_[at_] >= '0' && rtf_[at_] <= '9') {
      has_number = true;
      if (number < 1'000'000) number = number * 10 + (rtf_[at_] - '0');
      ++at_;
    }
    if (negative) number = -number;
    if (at_ < rtf_.size() && rtf_[at_] == ' ') ++at_;  // the delimiter
    if (word == "b") {
      style_.bold = !has_number || number != 0;
    } else if (word == "f") {
      style_.font = static_cast<int>(number);
    } else if (word == "fs") {
      if (number > 0) style_.half_points = static_cast<int>(number);
    } else if (word == "cf") {
      style_.colour = static_cast<int>(number);
    } else if (word == "plain") {
      style_.bold = false;
      style_.font = 0;
      style_.half_points = 24;
      style_.colour = 0;
    } else if (word == "par" || word == "line") {
      CloseSpan();
      out_ += "<br>";
    } else if (word == "tab") {
      Text('\t');
    } else if (word == "u") {
      Code(static_cast<std::uint32_t>(number < 0 ? number + 65536 : number) & 0xFFFF);
      // The stand-in character for readers without Unicode.
      if (at_ < rtf_.size() && rtf_[at_] != '\\' && rtf_[at_] != '{' && rtf_[at_] != '}') ++at_;
    } else if (word == "fonttbl" || word == "stylesheet" || word == "info" || word == "pict") {
      style_.skip = true;
    } else if (word == "colortbl") {
      style_.skip = true;
      ReadColourTable();
    } else if (at_group_start && (word == "fldinst" || word == "header" || word == "footer")) {
      style_.skip = true;
    }
  }

  // Reads "\redN\greenN\blueN;" entries up to the group's end.
  void ReadColourTable() {
    colours_.clear();
    int red = 0, green = 0, blue = 0;
    while (at_ < rtf_.size() && rtf_[at_] != '}') {
      if (rtf_[at_] == ';') {
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", red & 255, green & 255, blue & 255);
        colours_.push_back(hex);
        red = green = blue = 0;
        ++at_;
      } else if (rtf_[at_] == '\\') {
        ++at_;
        std::string word;
        while (at_ < rtf_.size() && IsLetter(rtf_[at_])) word += rtf_[at_++];
        int n = 0;
        while (at_ < rtf_.size() && rtf_[at_] >= '0' && rtf_[at_] <= '9') n = n * 10 + (rtf_[at_++] - '0');
        if (word == "red") red = n;
        if (word == "green") green = n;
        if (word == "blue") blue = n;
      } else {
        ++at_;
      }
    }
    // Entry 0 is the "auto" colour: the view's own.
    if (!colours_.empty()) colours_[0] = "";
  }

  void Text(unsigned char c) {
    if (c >= 0x80) {
      // Octets outside ASCII stand for Windows-1252 in RTF.
      if (c < 0xA0) {
        if (kCp1252High[c - 0x80] != 0) Code(kCp1252High[c - 0x80]);
      } else {
        Code(c);
      }
      return;
    }
    Code(c);
  }

  void Code(std::uint32_t c) {
    if (style_.skip) return;
    if (!span_open_ || !(span_style_ == style_)) OpenSpan();
    switch (c) {
      case '<':
        out_ += "&lt;";
        break;
      case '>':
        out_ += "&gt;";
        break;
      case '&':
        out_ += "&amp;";
        break;
      case '"':
        out_ += "&quot;";
        break;
      default:
        AppendUtf8(out_, c);
    }
  }

  void OpenSpan() {
    CloseSpan();
    out_ += "<span style=\"";
    out_ += style_.font == 1 ? "font-family: monospace; " : "";
    out_ += "font-size: " + std::to_string(style_.half_points / 2) + (style_.half_points % 2 ? ".5" : "") + "pt; ";
    if (style_.bold) out_ += "font-weight: bold; ";
    if (style_.colour > 0 && static_cast<std::size_t>(style_.colour) < colours_.size() &&
        !colours_[static_cast<std::size_t>(style_.colour)].empty())
      out_ += "color: " + colours_[static_cast<std::size_t>(style_.colour)] + "; ";
    out_ += "\">";
    span_open_ = true;
    span_style_ = style_;
  }

  void CloseSpan() {
    if (span_open_) out_ += "</span>";
    span_open_ = false;
  }

  std::string_view rtf_;
  std::size_t at_ = 0;
  std::string out_;
  Style style_;
  std::vector<Style> stack_;
  std::vector<std::string> colours_;
  bool group_start_ = false;
  bool span_open_ = false;
  Style span_style_;
};

}  // namespace

std::string RtfToRichText(std::string_view rtf) { return Converter(rtf).Run(); }

}  // namespace quillmend::desktop
