/*
 * Parses the command line, logs in to the catalogue and restores records one at a time. The
 * updates since the given moment come back as one list, which is cut into runs of equal record
 * number. Each run ends in one restore call, or in none when another operator's update is in it.
 * The outcome goes to one of four counters, and these decide the summary and the exit status.
 */
#include "catalogue_loader/restore_since.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <set>

#include "application/batchcat_messages.h"
#include "application/clock.h"
#include "application/headless_front_end.h"
#include "batchcat/batchcat.h"
#include "common/component_error.h"
#include "common/context.h"
#include "ilsreader/quorle_class7.h"

namespace quillmend::tools {
namespace {

constexpr int kAllRestored = 0;
// Also returned when the login fails or the catalogue raises an error part way, so it does not
// prove that any record was tried.
constexpr int kNotAllRestored = 1;
constexpr int kUsageError = 2;

constexpr const char* kRestoreUsage =
    "usage: qm_load_catalogue --restore-since TIME --ils-ini DIR --uid NAME --pwd-env VAR\n"
    "           [--operator NAME]\n"
    "Gives every bibliographic record updated since TIME (YYYY-MM-DD HH:MM[:SS], or\n"
    "HH:MM[:SS] today) the text it had before the earliest such update, through\n"
    "the cataloguing interface, so that the index follows.\n"
    "  --ils-ini DIR       the folder of the library system's Vuzoder.INI\n"
    "  --uid NAME          the cataloguing operator to log in as\n"
    "  --pwd-env VAR       the environment variable that holds the password\n"
    "  --operator NAME     undo only NAME's updates; a record another operator\n"
    "                      updated since TIME is listed and left\n"
    "A record that holds that text already is listed as already restored and left\n"
    "as it is.\n"
    "Exit status: 0 all restored, 1 some left or not restored, 2 usage error.\n";

// An empty operator_id means no filter: updates by every operator are undone.
struct RestoreOptions {
  std::string since, ils_ini, uid, pwd_env, operator_id;
};

int Usage(std::ostream& err, const std::string& why) {
  err << "qm_load_catalogue: " << why << "\n" << kRestoreUsage;
  return kUsageError;
}

// "YYYY-MM-DD HH:MM:SS", as the history dates read.
std::string DateText(const application::DateTime& t) {
  char text[32];
  // Zero padding keeps the width fixed: 5 March 2024, 9:07 gives "2024-03-05 09:07:00", 19
  // characters and the terminator.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

// The words of a restore's answer.
std::string Why(std::int32_t answer) {
  if (answer == batchcat::kNothingKept) return "the catalogue kept no earlier text of it";
  std::int16_t status = 0;
  return application::BatchCatMessage(answer, status, "U", "B") + " (return code: " + std::to_string(answer) + ")";
}

}  // namespace

bool AsksForRestore(const std::vector<std::string>& args) {
  for (const std::string& arg : args)
    if (arg == kRestoreSinceOption) return true;
  return false;
}

int RestoreSince(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  RestoreOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--help") {
      out << kRestoreUsage;
      return kAllRestored;
    }
    // Every option but --help takes a value, so a name in last place is a usage error. The next
    // argument is taken as the value whatever it looks like, and a repeated option keeps its last
    // value.
    if (i + 1 >= args.size()) return Usage(err, name + " needs a value");
    const std::string& value = args[++i];
    if (name == kRestoreSinceOption) o.since = value;
    else if (name == "--ils-ini") o.ils_ini = value;
    else if (name == "--uid") o.uid = value;
    else if (name == "--pwd-env") o.pwd_env = value;
    else if (name == "--operator") o.operator_id = value;
    else return Usage(err, "unknown option " + name);
  }
  if (o.ils_ini.empty() || o.uid.empty() || o.pwd_env.empty())
    return Usage(err, "--restore-since needs --ils-ini, --uid and --pwd-env");
  // The current time is passed in because a TIME without a date means today.
  const std::optional<application::DateTime> since = application::ParseMoment(o.since, application::SystemClock().Now());
  if (!since) return Usage(err, "--restore-since: not a time: " + o.since);
  const char* password = std::getenv(o.pwd_env.c_str());
  // Only an unset variable stops here; one set to an empty text goes on to the login.
  if (password == nullptr) return Usage(err, o.pwd_env + " is not set");

  Context context;
  batchcat::BatchCat cat(context);
  if (const std::int16_t code = cat.Connect(o.ils_ini, o.uid, password); code != 0) {
    std::int16_t status = 0;
    err << "qm_load_catalogue: " << application::BatchCatMessage(code, status, "C", "B") << " (return code: " << code
        << ")\n";
    return kNotAllRestored;
  }
  const std::string from = DateText(*since);
  // These count records, not updates: a record updated three times adds one to a single counter.
  int restored = 0, already = 0, left = 0, refused = 0;
  try {
    const std::vector<batchcat::BibUpdate> updates = cat.BibUpdatesSince(from);
    // Relies on a record's updates lying together, oldest first. With record numbers 5, 5, 9 the
    // first run is 0 to 2 and the second 2 to 3.
    for (std::size_t first = 0, end = 0; first < updates.size(); first = end) {
      const std::int32_t id = updates[first].bib_id;
      std::set<std::string> others;
      for (end = first; end < updates.size() && updates[end].bib_id == id; ++end) {
        if (!o.operator_id.empty() && updates[end].operator_id != o.operator_id) others.insert(updates[end].operator_id);
      }
      // One update by someone else leaves the whole record, since going back before the earliest
      // update would undo theirs too. The set names each operator once.
      if (!others.empty()) {
        std::string names;
        for (const std::string& n : others) names += (names.empty() ? "" : ", ") + n;
        err << "left " << id << ": updated since " << from << " by " << names << "\n";
        ++left;
        continue;
      }
      // The newest update since the moment is the record's newest.
      const double newest = ilsreader::QuorleClass7::ConvertDateText(updates[end - 1].action_date);
      const std::int32_t answer = cat.RestoreBibRecord(id, updates[first].action_date, newest);
      if (answer == 0) {
        out << "restored " << id << ": its text before the update of " << updates[first].action_date << "\n";
        ++restored;
      } else if (answer == batchcat::kAlreadyRestored) {
        out << "already restored " << id << ": it holds its text before the update of " << updates[first].action_date
            << "\n";
        ++already;
      } else {
        err << "not restored " << id << ": " << Why(answer) << "\n";
        ++refused;
      }
    }
  } catch (const ComponentError& e) {
    // Records restored before the error are not rolled back here, so their number is still
    // printed.
    err << "qm_load_catalogue: " << e.Source() << ": " << e.what() << "\n";
    out << restored << " restored before the catalogue failed\n";
    return kNotAllRestored;
  }
  out << restored << " restored, " << already << " already restored, " << left << " left, " << refused
      << " not restored\n";
  // Records already restored count as success, so a repeated run can end with 0, as does one that
  // finds no updates.
  return left == 0 && refused == 0 ? kAllRestored : kNotAllRestored;
}

}  // namespace quillmend::tools
