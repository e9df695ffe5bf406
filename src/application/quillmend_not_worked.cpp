// The run's NotWorked report: what a run looked at and did not work, one
// line each, so that nothing is passed over without a word.
#include "application/quillmend.h"

#include "common/component_error.h"

namespace quillmend::application {
namespace {

// A field of a line as one line of readable text: line breaks and tabs
// become blanks, other control octets (a request's values may hold them)
// "<hh>".
std::string LineField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\r' || b == '\n' || b == '\t') {
      out += ' ';
    } else if (b < 0x20 || b == 0x7F) {
      constexpr char kHex[] = "0123456789ABCDEF";
      out += '<';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
      out += '>';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string Quillmend::NotWorkedPath() const {
  return settings_.LogFiles.FolderForReports + "RuduRod." + startup_stamp_ + "NotWorked.txt";
}

std::string Quillmend::RequestNamed() const { return in_hand_ ? request_path_ : std::string("-"); }

void Quillmend::NotWorkedLine(std::string_view request, std::string_view where, std::string_view reason) {
  // A test copy is named by the queue file it was made from.
  const std::string line = FormatDateTime(clock_.Now(), "yyyymmdd hh:mm:ss") + "\t" +
                           LineField(QueueFileOf(std::string(request))) + "\t" +
                           LineField(where.empty() ? std::string_view("-") : where) + "\t" + LineField(reason);
  const std::string path = NotWorkedPath();
  try {
    not_worked_.Line(path, line);
    not_worked_.Flush();
  } catch (const ComponentError& e) {
    // The line is said all the same, with why the report lacks it.
    Note("Not worked (the report " + path + " cannot take it: " + ErrorText(e) + "): " + line);
  }
  DebugLine("Not worked: " + line);
}

void Quillmend::RequestSetAside(std::string_view request, std::string_view reason) {
  ++counters_.RequestsSetAside;
  NotWorkedLine(request, "-", reason);
}

void Quillmend::RecordPassedOver(std::string_view where, std::string_view reason) {
  ++counters_.RecordsPassedOver;
  NotWorkedLine(RequestNamed(), where, reason);
}

void Quillmend::RecordNotWritten(std::string_view number, std::string_view reason) {
  ++counters_.RecordsNotWritten;
  NotWorkedLine(RequestNamed(), number, reason);
}

void Quillmend::RecordNotFound(std::string_view number) {
  ++counters_.RecordsNotFound;
  NotWorkedLine(RequestNamed(), number, "the catalogue holds no record " + std::string(number));
}

}  // namespace quillmend::application
