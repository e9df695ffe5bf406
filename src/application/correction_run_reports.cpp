// The report files of a run: the details of each correction, the fields
// with a subfield $6, the records whose 880 partner was missing, the
// write-back failures, the error status of a failed permission look-up, a
// summary block at the end of each request and of the run, and the final
// summary over every run whose summary lies in the reports folder.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>

#include "application/batchcat_messages.h"
#include "application/correction_run.h"
#include "application/quillmend.h"
#include "common/ascii.h"
#include "common/component_error.h"
#include "common/misc_non_utf8.h"
#include "correction/marc_corr_class_utf8.h"
#include "correction/write_back.h"
#include "ilsreader/quorle_class7.h"
#include "marc/utf8_marc_record.h"
#include "platform/file_ops.h"

namespace quillmend::application {
namespace {

const std::string kStars36(36, '*');
const std::string kStars37(37, '*');
const std::string kStars40(40, '*');

// A count right-aligned in 8 characters; one of 8 characters or more whole
// after a blank, since the final summary reads only lines that begin with
// one.
std::string Column(const std::string& text) {
  return text.size() >= 8 ? " " + text : std::string(8 - text.size(), ' ') + text;
}

std::string Count(std::int64_t n) { return Column(std::to_string(n)); }

// Milliseconds as seconds in their shortest decimal form (12.345, 4).
std::string Seconds(std::int64_t ms) {
  std::string text = std::to_string(ms / 1000);
  if (const std::int64_t part = ms % 1000; part != 0) {
    std::string fraction = std::to_string(part);
    fraction = std::string(3 - fraction.size(), '0') + fraction;
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text;
}

// The shortest decimal form of `value`, cut after three decimals.
std::string CutDecimal(double value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  if (const std::size_t dot = text.find('.'); dot != std::string::npos && text.size() > dot + 4)
    text.resize(dot + 4);
  return text;
}

bool Has6(std::string_view field) { return field.find("\x1F" "6") != std::string_view::npos; }

// What a test-mode run's Details and summary say first and last.
constexpr std::string_view kTestModeLine = "test mode: nothing was written back to the catalogue";

}  // namespace

// The hex form keeps the octets of UTF-8 text below 0x80 as they are: the
// controls among them are escaped too, so that no line of the details is
// broken or moves a terminal.
std::string CorrectionRun::HexDisplay(Quillmend& app, std::string_view field) {
  return marc::ControlsInHexForm(app.GeneralRecord().Marc2HexDisplay(field));
}

std::string CorrectionRun::HexDisplayOf(Quillmend& app, std::string_view field, std::string_view record) {
  // A catalogue may hold records of either set whatever its own: read as
  // UTF-8, a MARC-8 mark would take the letters after it into its escape.
  const bool utf8 = record.size() > 9 && record[9] == 'a';
  marc::Utf8MarcRecordClass& general = app.GeneralRecord();
  if (general.Utf8Mode() == utf8) return HexDisplay(app, field);
  if (!other_set_display_) other_set_display_ = std::make_unique<marc::Utf8MarcRecordClass>(app.Ctx());
  if (other_set_display_->Utf8Mode() != utf8) {
    other_set_display_->CharacterSetIn(utf8 ? "U" : "M");
    other_set_display_->CharacterSetOut(utf8 ? "U" : "M");
  }
  return marc::ControlsInHexForm(other_set_display_->Marc2HexDisplay(field));
}

std::string CorrectionRun::FieldShown(Quillmend& app, const correction::FieldOctets& field, std::string_view record) {
  if (field.tag.starts_with("00")) return field.tag + ":: " + HexDisplayOf(app, field.data, record);
  const std::size_t indicators = std::min<std::size_t>(2, field.data.size());
  return field.tag + ":" + field.data.substr(0, indicators) + ": " +
         HexDisplayOf(app, std::string_view(field.data).substr(indicators), record);
}

// --- Details of each correction ---

void CorrectionRun::LogCorrectionDetails(Quillmend& app, std::int16_t mode, std::int16_t answer) {
  const Settings::LogFilesSection& log = app.Options().LogFiles;
  correction::MarcCorrClassUtf8& e = app.Engine();
  // A record is named once per request, however often its correction and
  // its validation report it.
  if (answer == 2 && request_880_named_.insert(current_bib_id_).second) {
    try {
      reports_.Line(ReportPath(app, "Change880.txt"), current_bib_id_);
    } catch (const ComponentError&) {
      // The list is a side output: a number it cannot take is let go.
    }
    request_880_.push_back(current_bib_id_);
  }
  if (!log.WriteDetailsOfChanges) return;
  const std::string details = ReportPath(app, "Details.txt");
  if (!reports_.IsOpen(details)) {
    reports_.Open(details);
    if (!app.ProductionMode()) {
      reports_.Line(details, kTestModeLine);
      reports_.Line(details, "");
    }
  } else if (mode == 1) {
    reports_.Line(details, "");
  }
  if (mode == 2) {
    reports_.Line(details, "  Record changed by validation");
    return;
  }
  reports_.Line(details, "Vuzoder " + current_bib_id_ + " at: " + FormatDateTime(app.Time().Now(), "yyyymmdd hh:mm:ss") +
                             " returned: " + std::to_string(answer));
  reports_.Line(details, "  To change " + e.OldTag() + ":" + e.OldIndicators() + ": " + HexDisplay(app, e.OldField()));
  reports_.Line(details, "         To " + e.NewTag() + ":" + e.NewIndicators() + ": " + HexDisplay(app, e.NewField()));
  if (!e.OldGeographicSubdivision().empty()) {
    reports_.Line(details, "        AND " + HexDisplay(app, e.OldGeographicSubdivision()));
    reports_.Line(details, "         To " + HexDisplay(app, e.NewGeographicSubdivision()));
  }
  if (answer != 0 && answer != 2) return;
  reports_.Line(details, "            ----------------------------");
  correction::WriteBack& write_back = WriteBackOfRecord(app);
  const std::string& retrieved = app.Reader().BibRecord();
  for (int i = 1; i <= e.LogMessageCount(); ++i) {
    e.LogMessageNumber(i);
    // The field as the catalogue held it, so that all its write changes
    // shows; the log's own text for a field that it added.
    const std::optional<correction::FieldOctets> was =
        write_back.AsRetrieved(e.LogMessageOldTag(), e.LogMessageOldField());
    if (was && !was->tag.starts_with("00") && was->data.size() >= 2) {
      reports_.Line(details, "    Changed " + FieldShown(app, *was, retrieved));
    } else {
      reports_.Line(details, "    Changed " + e.LogMessageOldTag() + ":" + e.LogMessageOldIndicators() + ": " +
                                 HexDisplay(app, e.LogMessageOldField()));
    }
    reports_.Line(details, "         To " + e.LogMessageNewTag() + ":" + e.LogMessageNewIndicators() + ": " +
                               HexDisplay(app, e.LogMessageNewField()));
    for (const correction::Fold& fold :
         write_back.FoldsOf(e.LogMessageOldTag(), e.LogMessageOldField(), e.LogMessageNewTag(),
                            e.LogMessageNewIndicators(), e.LogMessageNewField()))
      reports_.Line(details, "  " + correction::FoldLine(fold));
    // Each changed field that holds a $6, once: validation's entry of the
    // record lists none again.
    if (log.WriteSubfield6 && Has6(e.LogMessageNewField()))
      reports_.Line(ReportPath(app, "Subfield6.txt"), current_bib_id_ + " " + e.LogMessageNewTag() + ":" +
                                                          e.LogMessageNewIndicators() + ": " +
                                                          HexDisplay(app, e.LogMessageNewField()));
    if (answer == 2) reports_.Line(details, "880 fields may require additional adjustment");
  }
}

void CorrectionRun::LogAlsoWritten(Quillmend& app, const correction::CatalogueText& text) {
  if (!app.Options().LogFiles.WriteDetailsOfChanges) return;
  const std::string details = ReportPath(app, "Details.txt");
  const std::string& retrieved = app.Reader().BibRecord();
  // Each side in the form of its own record's set.
  const auto shown = [&](const std::optional<correction::FieldOctets>& field, std::string_view record) {
    return field ? FieldShown(app, *field, record) : std::string("(none)");
  };
  const auto line = [&](std::string_view what) { reports_.Line(details, "  also written: " + std::string(what)); };
  if (text.translated) line(correction::kTranslatedIntoUtf8);
  for (const correction::UnloggedChange& change : text.unlogged)
    line(shown(change.before, retrieved) + " -> " + shown(change.after, text.record));
  for (const std::string& repair : text.repairs) line(repair);
}

void CorrectionRun::LogUpdateError(Quillmend& app, const std::string& number, const std::string& record,
                                   std::int32_t answer, double date) {
  ++app.Counters().UpdateErrors;
  if (!app.Options().LogFiles.WriteUpdateErrors) return;
  reports_.Write(ReportPath(app, "UpdateError.mrc"), record);
  marc::Utf8MarcRecordClass& general = app.GeneralRecord();
  general.MarcRecordIn(record);
  const std::string txt = ReportPath(app, "UpdateError.txt");
  std::int16_t status = 0;
  reports_.Line(txt, kStars36);
  reports_.Line(txt, "Did not update record " + number + " because: " + BatchCatMessage(answer, status, "U", "B") +
                         " (return code: " + std::to_string(answer) + ")");
  reports_.Line(txt, "Date used: " + common::DateTimeValueText(date));
  reports_.Line(txt, kStars36);
  reports_.Line(txt, RecordUtf8Display(general));
  reports_.Line(txt, "");
}

void CorrectionRun::WriteErrorStatus(Quillmend& app, const std::string& message) {
  const std::string path = ReportPath(app, "ErrorStatus.txt");
  reports_.Close(path);
  reports_.Line(path, kStars37);
  reports_.Line(path, "*");
  reports_.Line(path, "* Heading Quillmend");
  reports_.Line(path, "* Cancelled operations because of error while retrieving operator permissions");
  reports_.Line(path, "*");
  reports_.Line(path, kStars37);
  reports_.Line(path, "");
  reports_.Line(path, "ERROR MESSAGE: " + message);
  if (!earlier_failure_.empty()) {
    reports_.Line(path, "");
    reports_.Line(path, "FOLLOW-ON FROM EARLIER MESSAGE: " + earlier_failure_);
  }
  reports_.Close(path);
}

// --- Summaries ---

void CorrectionRun::SendChange880Notice(Quillmend& app) {
  const CorrectionRequest& r = app.Request();
  std::vector<std::string> numbers;
  numbers.swap(request_880_);
  if (numbers.empty() || !app.ProductionMode() || r.EmailAddress.empty()) return;
  Notice notice;
  notice.subject = "Changes needed to subfield $6 and/or 880 field";
  notice.body = "Change to subfield $6 may be needed following batch corrections to bib record(s).\r\n";
  for (const std::string& n : numbers) notice.body += "\r\n" + n;
  // The request's own address only: the records are that request's.
  notice.recipients = {r.EmailAddress};
  notices_.Send(app, notice);
}

void CorrectionRun::WriteSessionSummary(Quillmend& app, bool final) {
  if (!app.Options().LogFiles.WriteSummaryReport) return;
  if (!final) SendChange880Notice(app);
  const RunCounters& c = app.Counters();
  if (std::int64_t{c.RequestsReceived} + c.RequestsAccepted + c.RecordsInspected + c.TotalRecordsChanged +
          c.FieldsChanged + c.RequestsSetAside + c.RecordsPassedOver + c.RecordsNotWritten + c.RecordsNotFound ==
      0)
    return;
  const std::string path = ReportPath(app, "Summary.txt");
  const std::string& stamp = app.StartupStamp();
  auto line = [&](std::string_view text) { reports_.Line(path, text); };
  line(kStars37);
  line("*");
  line("* Heading Quillmend");
  line("* Summary of activity");
  line("*");
  line("* Began: " + stamp.substr(0, 8) + " " + stamp.substr(9, 2) + ":" + stamp.substr(11, 2) + ":" +
       stamp.substr(13, 2));
  line("* Ended: " + FormatDateTime(app.Time().Now(), "yyyymmdd hh:mm:ss"));
  line("*");
  line("* Seconds at work: " + Seconds(c.MillisecondsAtWork));
  line("*");
  line(kStars37);
  line("");
  line(Count(c.RequestsReceived) + " correction requests received");
  line(Count(c.RequestsAccepted) + " correction requests accepted");
  line("");
  line(Count(c.RecordsInspected) + " records inspected");
  line(Count(c.TotalRecordsChanged) + " records changed");
  if (c.ValidationOnlyChanges > 0) {
    line(c.ValidationOnlyChanges == c.TotalRecordsChanged
             ? std::string("         (all of these changed only via validation)")
             : "         (of which " + std::to_string(c.ValidationOnlyChanges) + " were changed only via validation)");
  }
  if (c.UpdateErrors > 0) line(Count(c.UpdateErrors) + " update errors");
  line(Count(c.FieldsChanged) + " fields changed");
  // What the NotWorked report lists, in words the final summary's sums do
  // not take up.
  if (c.RequestsSetAside > 0) line(Count(c.RequestsSetAside) + " requests set aside");
  if (c.RecordsPassedOver > 0) line(Count(c.RecordsPassedOver) + " records passed over");
  if (c.RecordsNotWritten > 0) line(Count(c.RecordsNotWritten) + " records not written");
  if (c.RecordsNotFound > 0) line(Count(c.RecordsNotFound) + " records not found in the catalogue");
  if (!stopped_line_.empty()) line(stopped_line_);
  if (!app.ProductionMode()) line(kTestModeLine);
  reports_.Flush();
}

void CorrectionRun::WriteFinalSummary(Quillmend& app) {
  const std::string& folder = app.Options().LogFiles.FolderForReports;
  struct Totals {
    double received = 0, accepted = 0, inspected = 0, changed = 0, fields = 0, ms = 0, changed_with_time = 0;
    std::string began, ended;
    bool seconds_seen = false;
  };
  Totals all;
  auto add = [](double& total, double value) { total = std::nearbyint(total + value); };
  const marc::Utf8MarcRecordClass& record = app.GeneralRecord();
  for (const std::string& name : platform::ListFilesEndingIn(folder, ".txt")) {
    if (!name.starts_with("RuduRod.") || name.find(".Summary.txt") == std::string::npos) continue;
    std::ifstream in(folder + name, std::ios::binary);
    // A run's file holds a block for each request and one for its end,
    // each with the totals so far: only its last block counts.
    Totals block;
    std::string text;
    while (std::getline(in, text)) {
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (text.empty()) continue;
      if (text.find("* Summary of activity") != std::string::npos) {
        block = Totals{};
        continue;
      }
      if (text[0] == ' ') {
        const std::string_view t = common::Trim(text);
        const double n = common::Val(t.substr(0, t.find(' ')));
        if (t.find("requests received") != std::string_view::npos) {
          add(block.received, n);
        } else if (t.find("requests accepted") != std::string_view::npos) {
          add(block.accepted, n);
        } else if (t.find("records inspected") != std::string_view::npos) {
          add(block.inspected, n);
        } else if (t.find("records changed") != std::string_view::npos) {
          add(block.changed, n);
          if (block.seconds_seen) add(block.changed_with_time, n);
        } else if (t.find("fields changed") != std::string_view::npos) {
          add(block.fields, n);
        }
      } else if (const std::size_t b = text.find("Began:"); b != std::string::npos) {
        block.began = std::string(common::Trim(std::string_view(text).substr(b + 6)));
      } else if (const std::size_t e = text.find("Ended:"); e != std::string::npos) {
        block.ended = std::string(common::Trim(std::string_view(text).substr(e + 6)));
      } else if (text.find("econds at work") != std::string::npos) {
        block.seconds_seen = true;
        const std::int32_t blank = record.Rat(text, " ");
        add(block.ms, common::Val(std::string_view(text).substr(static_cast<std::size_t>(blank))) * 1000);
      }
    }
    add(all.received, block.received);
    add(all.accepted, block.accepted);
    add(all.inspected, block.inspected);
    add(all.changed, block.changed);
    add(all.fields, block.fields);
    add(all.ms, block.ms);
    add(all.changed_with_time, block.changed_with_time);
    if (!block.began.empty() && (all.began.empty() || block.began < all.began)) all.began = block.began;
    if (!block.ended.empty() && (all.ended.empty() || block.ended > all.ended)) all.ended = block.ended;
  }

  const std::string path = folder + "RuduRod.FinalSummary.txt";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw ComponentError(kErrorFileAccess, "Quillmend", "Path/File access error: " + path);
  auto line = [&](std::string_view text) { out << text << "\r\n"; };
  auto count = [](double n) { return Count(static_cast<std::int64_t>(n)); };
  line(kStars40);
  line("*");
  line("* Heading Quillmend");
  line("* Summary of activity");
  line("*");
  line("* Begin: " + all.began);
  line("* Ended: " + all.ended);
  line("*");
  line(kStars40);
  line("");
  line(count(all.received) + " correction requests received");
  line(count(all.accepted) + " correction requests accepted");
  line("");
  line(count(all.inspected) + " records inspected");
  line(count(all.changed) + " records changed");
  line(count(all.fields) + " fields changed");
  if (all.ms > 0 && all.changed_with_time > 0) {
    const std::string per = CutDecimal(all.ms / all.changed_with_time / 1000);
    line("");
    line(Column(per) + " seconds per corrected record");
  }
  line("");
  out.close();
  if (!out) throw ComponentError(kErrorFileAccess, "Quillmend", "Path/File access error: " + path);
}

}  // namespace quillmend::application
