// record_digest: a developer tool that records, for every record of the
// files it is given, everything a caller can see of its load and write, so
// that two builds can be compared record by record (tools/record_baseline.py
// runs it on the sample and on damaged records and compares the digests).
//
// For each record the file reader delivers it writes a line with what the
// reader reported, and for each load mode a line with a hash of: the load's
// flags and reports (IsMarcErrorText, MarcRecordInRepairText, the order and
// change flags, the character sets, the leader and directory), the cursor
// the load leaves, every field and subfield with its comparison forms in
// field order, and the written record with its error text. With --mutants
// it also loads, in every mode, damaged copies of the records (a byte
// changed, put in, taken out, or the record cut short), made by a seeded
// generator, straight into the record object. The records of a MARCXML
// file are read by XmlRecordIn instead (in UTF-8 where a mode loads in the
// record's own set), their damage made of markup's octets; the time a
// new record's 005 is given is written as "<now>" wherever it shows, so
// that runs at other times compare.
//
//   record_digest [--full] [--mutants N] [--seed S] FILE...
//
//   --full      the texts themselves instead of their hashes (for reading
//               a difference)
//   --mutants N damaged copies per record of each file (default 0)
//   --seed S    seed of the damage (default 20)
//
// Only public members are read, so the tool stays the same while the record
// object's insides change.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/component_error.h"
#include "common/context.h"
#include "marc/utf8_marc_file.h"
#include "marc/utf8_marc_record.h"
#include "record_tool/record_run.h"

namespace {

using quillmend::marc::Utf8MarcFileClass;
using quillmend::marc::Utf8MarcRecordClass;

constexpr std::string_view kUsage = "usage: record_digest [--full] [--mutants N] [--seed S] FILE...\n";

// FNV-1a, 64 bits: the same on every build.
std::uint64_t Hash(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

std::string Hex(std::uint64_t v) {
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(v));
  return out;
}

// Octets below 0x20 and from 0x7F up as <hh>, so that a full dump reads.
std::string Shown(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F || u == '<') {
      char hex[5];
      std::snprintf(hex, sizeof hex, "<%02x>", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

std::string Flag(bool on, char letter) { return std::string(1, on ? letter : '-'); }

// The times a record made now or a second before would be given in its
// 005, which a MARCXML record without a 005 of its own keeps (and, in its
// forms, without the ".0").
void BlankTimestamps(std::string& text) {
  const std::time_t now = std::time(nullptr);
  for (const std::time_t t : {now, now - 1}) {
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    for (std::size_t at = text.find(stamp, 0, n); at != std::string::npos; at = text.find(stamp, at, n))
      text.replace(at, n, "<now>");
  }
}

// What a load leaves: flags, reports, cursor, fields and subfields.
std::string LoadState(Utf8MarcRecordClass& r, bool xml) {
  std::string out = "cursor " + std::to_string(r.FldPointer()) + "," + std::to_string(r.SfdPointer()) +
                    Flag(r.FldWasFound(), 'F') + Flag(r.SfdWasFound(), 'S') + " flags " +
                    Flag(r.MarcRecordModified(), 'M') + Flag(r.FldsOutOfOrder(), 'O') +
                    Flag(r.SubfieldsOutOfOrder(), 'Q') + Flag(r.FldOrderChanged(), 'o') +
                    Flag(r.SfdOrderChanged(), 'q') + Flag(r.CharactersDecomposed(), 'D') +
                    Flag(r.MarcRecordTranslated(), 'T') + Flag(r.IsAuthority(), 'A') + " [" +
                    r.FldsWithSfdsOutOfOrder() + "] sets " + r.CharacterSetIn() + "/" + r.CharacterSetOut() + " '" +
                    r.CharacterEncodingScheme() + "' format " + r.MarcRecordFormat() + " 008 " +
                    std::to_string(r.Fld008Length()) + " fields " + std::to_string(r.FldCount()) + "\n";
  if (xml) out += "xml error " + Shown(r.XmlRecordInErrorText()) + "\n";
  out += "error " + Shown(r.IsMarcErrorText()) + "\nrepairs " + Shown(r.MarcRecordInRepairText()) +
         (r.MarcRecordInLosesData() ? " losing data" : "") + "\n";
  out += "leader " + Shown(r.Leader()) + "\ninput " + Hex(Hash(r.MarcRecordIn())) + "\ndirectory " +
         Shown(r.Directory()) + "\n";
  for (bool f = r.FldMoveFirst(false); f; f = r.FldMoveNext(false)) {
    out += std::to_string(r.FldPointer()) + " " + Shown(r.FldTag()) + " " + Shown(r.FldInd()) +
           Flag(r.FldDeleted(), 'x') + Flag(r.FldChanged(), 'c') + Flag(r.FldIsControl(), 'k') + " " +
           Shown(r.FldDirectory()) + "\n";
    for (bool s = r.SfdMoveFirst(false); s; s = r.SfdMoveNext(false))
      out += "  " + std::to_string(r.SfdPointer()) + Flag(r.SfdDeleted(), 'x') + " " + Shown(r.SfdCode()) + "|" +
             Shown(r.SfdText()) + "|" + Shown(r.SfdNorm()) + "|" + Shown(r.SfdNormNaco()) + "\n";
  }
  return out;
}

// A way of loading records, with its own record objects: one that loads
// and writes each record as the record tools do, one whose fields are
// walked after the load.
struct Mode {
  Mode(std::string n, std::function<void(Utf8MarcRecordClass&)> s, bool own = true, bool h = false)
      : name(std::move(n)), set_up(std::move(s)), own_set(own), hook(h) {}

  std::string name;
  std::function<void(Utf8MarcRecordClass&)> set_up;
  bool own_set;  // loaded in the record's own set (LoadInItsOwnSet)
  bool hook;     // the objects yield through a counting hook

  std::unique_ptr<quillmend::Context> context;
  std::unique_ptr<Utf8MarcRecordClass> writer;
  std::unique_ptr<Utf8MarcRecordClass> reader;
  std::string writer_set;
  std::string reader_set;
  long yields = 0;

  void Start() {
    if (hook) {
      context = std::make_unique<quillmend::Context>();
      context->yield_hook = [this] { ++yields; };
      writer = std::make_unique<Utf8MarcRecordClass>(*context);
      reader = std::make_unique<Utf8MarcRecordClass>(*context);
    } else {
      writer = std::make_unique<Utf8MarcRecordClass>();
      reader = std::make_unique<Utf8MarcRecordClass>();
    }
    if (set_up) {
      set_up(*writer);
      set_up(*reader);
    }
  }

  // Loads `raw` into `r`; the text of what it raised, "" when nothing.
  std::string Load(Utf8MarcRecordClass& r, std::string_view raw, bool xml, std::string& held) const {
    try {
      if (xml) {
        if (own_set) quillmend::tools::HoldInSet(r, "U", held);
        r.XmlRecordIn(raw);
      } else if (own_set) {
        quillmend::tools::LoadInItsOwnSet(r, raw, held);
      } else {
        r.MarcRecordIn(raw);
      }
    } catch (const quillmend::ComponentError& e) {
      return std::string("raised ") + e.what() + "\n";
    } catch (const std::exception& e) {
      // No member should raise another error; a digest says which did.
      return std::string("raised a C++ error: ") + e.what() + "\n";
    }
    return "";
  }

  std::string Digest(std::string_view raw, bool xml) {
    yields = 0;
    std::string out = Load(*writer, raw, xml, writer_set);
    const std::string written = writer->MarcRecordOut();
    out += "written " + Shown(written) + "\nwrite error " + Shown(writer->MarcRecordOutErrorText()) + "\n";
    out += "after write " + Shown(writer->Leader()) + " " + Flag(writer->MarcRecordModified(), 'M') + "\n";
    out += Load(*reader, raw, xml, reader_set);
    out += LoadState(*reader, xml);
    if (hook) out += "yields " + std::to_string(yields) + "\n";
    if (xml) BlankTimestamps(out);
    return out;
  }
};

std::vector<Mode> Modes() {
  std::vector<Mode> modes;
  // As the record tools load: the record's own set, every default.
  modes.emplace_back("own", nullptr);
  // As the round-trip tool's --no-decompose --keep-fields.
  modes.emplace_back("keep", [](Utf8MarcRecordClass& r) {
                     r.DisableUtf8Decomposition(true);
                     r.RemoveDuplicative035Fields(false);
                     r.RemoveDuplicateOclcNumbers(false);
                   });
  // A new object's sets: MARC-8 records are translated into UTF-8.
  modes.emplace_back("utf8", nullptr, false);
  // With a hook to yield to, which the load takes otherwise.
  modes.emplace_back("hook", nullptr, true, true);
  // The built-in field orders, subfields out of order moved.
  modes.emplace_back("ordered", [](Utf8MarcRecordClass& r) {
                     r.SetDefaultFldOrderBib();
                     r.SetDefaultFldOrderAuth();
                     r.SetDefaultFldOrderHold();
                   });
  // Field orders, subfields out of order only reported, nothing changed.
  modes.emplace_back("reported", [](Utf8MarcRecordClass& r) {
                     r.SetDefaultFldOrderBib();
                     r.SetDefaultFldOrderAuth();
                     r.TestSubfieldOrder(false);
                     r.MakeNoChange(true);
                   });
  // The options that change fields and forms switched the other way.
  modes.emplace_back("options", [](Utf8MarcRecordClass& r) {
                     r.NormalizationScheme("P");
                     r.IgnoreSfdOrder(true);
                     r.RemoveDuplicateOclcNumbers(true);
                     r.RemoveOclcAlphabeticPrefix(true);
                     r.OclcNumbersHaveLeadingZeroes(true);
                     r.RdaReCast502Fields(true);
                     r.ForceInvalidIndicatorValues(false);
                     r.UseDoubleWidthDiacritics(true);
                     r.PreserveLeadingNumericSubfields(true);
                   });
  // UTF-8 records held and written in MARC-8.
  modes.emplace_back("marc8", [](Utf8MarcRecordClass& r) { r.CharacterSetOut("M"); }, false);
  for (Mode& m : modes) m.Start();
  return modes;
}

// A seeded source of damage: xorshift64*, the same on every build.
class Damage {
 public:
  explicit Damage(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(Next() % n); }

  // A copy of `record` with one kind of damage; mostly in the leader and
  // directory, where a load has the most to decide. A MARCXML record is
  // damaged anywhere, mostly with markup's octets.
  std::string Damaged(std::string_view record, bool xml) {
    std::string out(record);
    if (out.empty()) return out;
    static constexpr std::string_view kRecordOctets = "\x1e\x1f\x1d 09a|\x80\xc3\xa9\xff";
    static constexpr std::string_view kXmlOctets = "<>/&;\"'= #x6a\n\xc3\xa9\xff";
    const std::string_view octets = xml ? kXmlOctets : kRecordOctets;
    const auto octet = [this, octets] {
      const std::size_t k = Below(octets.size() + 2);
      return k < octets.size() ? octets[k] : static_cast<char>(Next() & 0xFF);
    };
    // Where: the leader, the directory (as the leader's base address has
    // it), or anywhere.
    std::size_t base = out.size();
    if (out.size() > 17) {
      base = 0;
      for (std::size_t i = 12; i < 17; ++i) base = base * 10 + static_cast<unsigned char>(out[i] - '0') % 10;
      if (base > out.size()) base = out.size();
    }
    std::size_t at;
    switch (xml ? 2 : Below(3)) {
      case 0: at = Below(std::min<std::size_t>(24, out.size())); break;
      case 1: at = base > 24 ? 24 + Below(base - 24) : Below(out.size()); break;
      default: at = Below(out.size()); break;
    }
    switch (Below(5)) {
      case 0: out[at] = octet(); break;
      case 1: out.insert(at, 1, octet()); break;
      case 2: out.erase(at, 1); break;
      case 3: out.resize(at); break;
      default:
        out[at] = octet();
        out[Below(out.size())] = octet();
        break;
    }
    return out;
  }

 private:
  std::uint64_t state_;
};

}  // namespace

int main(int argc, char** argv) {
  bool full = false;
  long mutants = 0;
  std::uint64_t seed = 20;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--full") {
      full = true;
    } else if (arg == "--mutants" && i + 1 < argc) {
      mutants = std::stol(argv[++i]);
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = std::stoull(argv[++i]);
    } else if (!arg.empty() && arg[0] != '-') {
      files.emplace_back(arg);
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (files.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  std::vector<Mode> modes = Modes();
  Damage damage(seed);
  const auto line = [full](const std::string& key, const std::string& what) {
    if (full) {
      std::cout << "=== " << key << "\n" << what;
    } else {
      std::cout << key << " " << Hex(Hash(what)) << "\n";
    }
  };
  for (std::size_t n = 0; n < files.size(); ++n) {
    const std::string prefix = std::to_string(n + 1) + ":";
    Utf8MarcFileClass file;
    file.OpenFile(files[n]);
    std::string raw;
    long count = 0;
    const auto read_report = [&] {
      return "at " + std::to_string(file.RecordOffset()) + " lost " + (file.ReadLostBytes() ? "yes" : "no") + "\n" +
             Shown(file.ReadErrorText()) + "\n";
    };
    const bool xml = file.FileIsMarcXml();
    while (file.ReadNextRecord(raw)) {
      ++count;
      const std::string key = prefix + std::to_string(file.RecordIndex());
      line(key + " read", read_report() + "record " + Hex(Hash(raw)) + "\n");
      for (Mode& m : modes) line(key + " " + m.name, m.Digest(raw, xml));
      for (long k = 0; k < mutants; ++k) {
        const std::string damaged = damage.Damaged(raw, xml);
        const std::string mutant_key = key + "~" + std::to_string(k + 1);
        line(mutant_key + " record", Hex(Hash(damaged)) + "\n");
        for (Mode& m : modes) line(mutant_key + " " + m.name, m.Digest(damaged, xml));
      }
    }
    // What the last read could not deliver.
    line(prefix + "end read", read_report() + "records " + std::to_string(count) + "\n");
  }
  return 0;
}
