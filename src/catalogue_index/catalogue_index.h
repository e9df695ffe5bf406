// Fills the catalogue's index tables from the records its writers store
// (the loader, BatchCat), the way the reader's searches read them. Every
// normal form is made by the record object's own rules (scheme "V"), so
// that it equals what a search computes from the same text.
//
// The mapping, by record kind (tags not listed are not indexed):
//
// Bibliographic records
// - Standard numbers into BIB_INDEX: 010 $a $z, 019 $a, 020 $a $z,
//   022 $a $y $z, 024 $a $z, 028 $a, 035 $a $z $9; INDEX_CODE the tag and
//   the code in capitals ("020A", "0359"); NORMAL_HEADING
//   NormalizeStandardNumber(tag, subfield); DISPLAY_HEADING the subfield.
// - Headings into BIB_INDEX: INDEX_CODE the tag and "H" for 100 110 111
//   400 410 411 600 610 611 630 651 654 655 700 710 711 800 810 811; the
//   tag and the second indicator for 650; the tag and "0" for 130 210 211
//   212 214 222 240 245 246 247 440 730 740 760 762 767 772 773 780 785
//   830. NORMAL_HEADING NormalizeWholeField("V", "B", tag, indicators,
//   field); DISPLAY_HEADING the counted subfields, joined by blanks.
// - Call numbers into BIB_INDEX: 050 as "0500", 082 as "0820", 060 as
//   "0600", 070 as "0700"; DISPLAY_HEADING $a and $b joined by a blank;
//   NORMAL_HEADING NormalizeCallNumber of it under the type that searches
//   the code (0, 1, 2 and 3 in that order), without trailing blanks.
// - Headings into HEADING and BIB_HEADING: 100 110 111 130 440 700 710 711
//   730 800 810 811 830 with INDEX_TYPE "N" and HEADING_TYPE "n"; 600 610
//   611 630 648 650 651 654 655 656 657 662 with INDEX_TYPE "S" and the
//   subject system of the second indicator as HEADING_TYPE (0 a, 1 b, 2 c,
//   3 d, 4 n, 5 k, 6 v, 7 z). NORMAL_HEADING as for BIB_INDEX. One HEADING
//   row per index type, heading type and normal form.
// - Name and title: in a record with a 240 or a 245, each 1XX once more,
//   INDEX_TYPE "N" and HEADING_TYPE "n", NORMAL_HEADING its normal form, a
//   blank and NormString of the title: the first 240 from its $a on (else
//   its $k, else its start), or else the first 245 reduced to its $a, $n
//   and $p, without its first delimiter and code, its nonfiling characters
//   dropped (RemoveNonfilingCharacters) and its delimiters read as blanks;
//   so the correction engine joins a title to a 1XX, and a request for a
//   name with a $t is searched by the name and title. DISPLAY_HEADING the
//   name's and the title's, joined by a blank.
// - Subdivisions of "S" headings ($v $x $y $z) into SUBDIVISION (SUBDIV_TYPE
//   the code, HEADING_TYPE the heading's, NORMAL_SUBDIV
//   NormalizeWholeField("V", "A", "100", "10", subfield)), BIB_SUBDIVISION
//   and HEADING_SUBDIVISION.
// - 856 $u into ELINK_INDEX with RECORD_TYPE "B".
//
// Authority records
// - 010 $a $z and 035 $a into AUTH_INDEX as "A10A", "A10Z", "A35A".
// - The 1XX, 4XX and 5XX headings into HEADING and AUTH_HEADING: X00 X10
//   X11 X30 with INDEX_TYPE "N" and HEADING_TYPE "n" (as the bibliographic
//   names, so that both meet in one row); the others with INDEX_TYPE "S"
//   and HEADING_TYPE from 008/11. NORMAL_HEADING NormalizeWholeField("V",
//   "A", tag, indicators, field). AUTH_HEADING: REFERENCE_TYPE "A" for the
//   1XX (no pointee), "S" for a 4XX and "X" for a 5XX, both pointing to the
//   1XX heading; SCOPE_NOTE_PRESENT "Y" when the record has a 680.
// - Subdivisions of the 1XX and 4XX of "S" headings into SUBDIVISION and
//   AUTH_SUBDIVISION (REFERENCE_TYPE as above); one in a 1XX is AUTHORIZED.
// - 856 $u into ELINK_INDEX with RECORD_TYPE "A".
//
// Holdings records
// - The first 852 into MFHD_MASTER: CALL_NO_TYPE its first indicator,
//   DISPLAY_CALL_NO $h and $i joined by a blank, NORMALIZED_CALL_NO
//   NormalizeCallNumber of it under that type, without trailing blanks.
// - 856 $u into ELINK_INDEX with RECORD_TYPE "M".
//
// Counts, written by Finish: STAFFBIBS the bibliographic records of a
// heading, OPACBIBS those not suppressed, STAFFREFS its authority entries
// (NULL when none, so that a search for headings with references passes
// it over). Normal forms are kept to 300 octets, display forms to 1000,
// never cutting a character. A UTF-8 record's texts are read decomposed,
// as a record object holds them, whichever form they are given in.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue_index/statement_runner.h"
#include "common/context.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::catalogue_index {

enum class RecordKind { kBibliographic, kAuthority, kHoldings };

// How the indexer finds the HEADING and SUBDIVISION row of a normal form.
enum class LookUp {
  // From the rows read once when it is made and those it added since: for
  // a writer that has the catalogue to itself, as a load does.
  kCache,
  // By a statement, new numbers taken from the database: for a writer
  // working beside others, inside its own transaction. What a record's
  // look-ups found or added is known to the records after it until
  // ForgetRecords (its transaction was rolled back) or ForgetLookUps: the
  // catalogue's writers never remove a heading, a subdivision or a link
  // of the two, so a row once committed keeps its number.
  kStatement,
};

class CatalogueIndexer {
 public:
  // Writes through `runner`, which must outlive the indexer, into the
  // tables whose names `table_prefix` (empty, or a schema and ".") begins.
  // With LookUp::kCache it reads the catalogue's headings and
  // subdivisions now and continues their numbers.
  explicit CatalogueIndexer(StatementRunner& runner, LookUp look_up = LookUp::kCache,
                            std::string_view table_prefix = "");
  ~CatalogueIndexer();
  CatalogueIndexer(const CatalogueIndexer&) = delete;
  CatalogueIndexer& operator=(const CatalogueIndexer&) = delete;

  // Indexes a record stored under `id`, its rows written before it returns
  // (a multi-row INSERT for each table); false with `error` set when the
  // record cannot be read (nothing is indexed then).
  bool IndexRecord(RecordKind kind, std::int64_t id, std::string_view record, std::string& error);
  // The rows of the records indexed since the last call were kept
  // (KeepRecords: the caller's savepoint or transaction is committed) or
  // rolled back (ForgetRecords, after IndexRecord raised or the caller's
  // savepoint or transaction was rolled back): the cache keeps or drops
  // the headings, subdivisions and links they added or, with
  // LookUp::kStatement, found, and ForgetRecords drops rows left
  // unwritten. The numbers given stay given. Until either is called, the
  // cache holds them.
  void KeepRecords();
  void ForgetRecords();
  // LookUp::kStatement: forgets every row the look-ups found or added, so
  // that each is looked up again (a writer does between batches, so that a
  // row removed meanwhile by other means is never named).
  void ForgetLookUps();
  // LookUp::kStatement: the BIB_HEADING and BIB_SUBDIVISION rows that the
  // bibliographic record of the last IndexRecord had before it (read for
  // its look-ups), each without the record's id: HEADING_ID,
  // DISPLAY_HEADING and SUBDIV_ID, DISPLAY_SUBDIV, the columns of the rows
  // the mapping writes. A writer replacing the record's rows compares them
  // with the new ones without reading them again.
  struct RowsBefore {
    std::vector<Row> headings, subdivisions;
  };
  const RowsBefore& RecordRowsBefore() const { return rows_before_; }
  // Writes the headings' counts; once, after the last record.
  void Finish();

 private:
  struct Field {
    std::string tag, indicators, text;
  };
  struct Statements;
  struct RecordTitle {
    std::string normal, display;
  };
  // What the cache gained since KeepRecords, to be undone by ForgetRecords.
  struct CacheGains {
    std::vector<std::string> headings, subdivisions;
    std::vector<std::string> authorized;  // subdivisions marked authorised
    std::vector<std::pair<std::int64_t, std::int64_t>> heading_subdivisions;
  };
  void ReadCache();
  void IndexBibliographic(std::int64_t id);
  RecordTitle TitleOfRecord() const;
  void IndexAuthority(std::int64_t id);
  void IndexHoldings(std::int64_t id);
  void IndexLinks(std::int64_t id, const char* record_type);
  std::int64_t HeadingId(char index_type, char heading_type, const std::string& normal);
  std::int64_t SubdivisionId(char code, char heading_type, const std::string& normal, bool authorized);
  void LinkHeadingSubdivision(std::int64_t heading, std::int64_t subdivision);
  // LookUp::kStatement: adds the links of unsure_links_ the catalogue
  // lacks to the rows to write.
  void AddMissingLinks();
  // LookUp::kStatement: reads the rows bibliographic record `id` has now
  // (none for 0) into rows_before_, and their headings and subdivisions
  // into record_headings_ and record_subdivisions_.
  void KnowRecordRows(std::int64_t id);
  std::int64_t NextId(const std::string& sql);
  void IndexSubdivisions(const Field& f, char heading_type, std::int64_t heading_id, std::int64_t record_id,
                         bool authority, const char* reference_type, bool authorized);
  std::string DisplayForm(const std::string& contributing) const;
  std::string SubdivisionForm(std::string_view text) const;

  StatementRunner& runner_;
  const LookUp look_up_;
  std::unique_ptr<Statements> sql_;
  Context context_;
  // One object reads the records, the other makes the normal forms, so
  // that no record it holds can change how they are made.
  std::unique_ptr<marc::Utf8MarcRecordClass> reader_;
  std::unique_ptr<marc::Utf8MarcRecordClass> forms_;
  std::vector<Field> fields_;
  // The cache: with LookUp::kCache the catalogue's, with LookUp::kStatement
  // what the look-ups of the records kept and of the record being indexed
  // found or added (at most some hundred thousand rows).
  std::map<std::string, std::int64_t> headings_;
  std::map<std::string, std::pair<std::int64_t, bool>> subdivisions_;  // id, authorised
  std::set<std::pair<std::int64_t, std::int64_t>> heading_subdivisions_;
  // LookUp::kStatement: the headings and subdivisions the rows of the
  // record being indexed name, which no other record need share.
  std::map<std::string, std::int64_t> record_headings_;
  std::map<std::string, std::pair<std::int64_t, bool>> record_subdivisions_;
  // LookUp::kStatement: the record's links not yet looked up.
  std::vector<std::pair<std::int64_t, std::int64_t>> unsure_links_;
  std::int64_t next_heading_ = 1;
  std::int64_t next_subdivision_ = 1;
  CacheGains gains_;
  RowsBefore rows_before_;
};

}  // namespace quillmend::catalogue_index
