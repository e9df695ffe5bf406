// MODS section 12: the related items, in one walk over the fields: series
// statements and added entries, the original version, name/title and
// analytic title entries, the linking entries and related electronic
// resources.
#include <string>
#include <string_view>

#include "marc/utf8_marc_record.h"
#include "marc/xml/xml_internal.h"

namespace quillmend::marc::xml {

namespace {

// Used as the stops of a part number, so that its text ends before the next lettered subfield.
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";

// Keeps references to the caller's record and output, so both must outlive it. The record's
// current field and subfield are shared state: nearly every helper moves the subfield cursor, and
// a method that reads from the current subfield must position it first.
class RelatedItems {
 public:
  RelatedItems(Utf8MarcRecordClass& r, std::string& out) : r_(r), out_(out) {}

  // Expects the record to stand on the field that the tag names, since the indicators and
  // subfields are read from there. Tags without a branch write nothing.
  void Field(const std::string& tag) {
    const std::string ind = r_.FldInd();
    // Absent indicators are read as blanks, so the branches below that require '0' or '2' skip the
    // field.
    const char ind1 = ind.empty() ? ' ' : ind[0];
    const char ind2 = ind.size() > 1 ? ind[1] : ' ';
    if (tag == "440") {
      Series440();
    } else if (tag == "490") {
      if (ind1 == '0') Series490();
    } else if (tag == "534") {
      Write("original", "", OriginalVersion());
    } else if (tag == "700" || tag == "710" || tag == "711") {
      // An added entry for a name alone is no related item; only a $t makes it one. The 8XX branch
      // below has no such condition.
      if (HasSubfield(r_, "t")) Write("constituent", "", NameTitle(tag));
    } else if (tag == "730") {
      if (ind2 == '2') Write("constituent", "", Analytic730());
    } else if (tag == "740") {
      if (ind2 == '2') Write("constituent", "", Analytic740());
    } else if (tag >= "760" && tag <= "787") {
      // Comparing strings works as a range test because three-digit tags sort like numbers.
      // Linking itself turns away tags in the range that it does not handle, such as 761.
      Linking(tag);
    } else if (tag == "800" || tag == "810" || tag == "811") {
      Write("series", "", NameTitle(tag));
    } else if (tag == "830") {
      Series830();
    } else if (tag == "856") {
      std::string q;
      // The empty type leaves the type attribute out, so the item carries nothing but the media
      // type.
      if (ind2 == '2' && FirstSubfield(r_, "q", q))
        Write("", "", "<internetMediaType>" + Esc(r_, q) + "</internetMediaType>");
    }
  }

 private:
  // The related item with its type and label; nothing for no content.
  void Write(std::string_view type, std::string_view label, std::string_view content) {
    // Methods that build content return an empty string when the field gives them nothing, and
    // this test keeps an empty relatedItem out of the output.
    if (content.empty()) return;
    out_ += kElementLine;
    out_ += "<relatedItem";
    if (!type.empty()) AppendAttribute(out_, "type", type);
    // The label is a complete displayLabel attribute or empty, and is added unchanged.
    out_ += label;
    out_ += '>';
    out_ += content;
    out_ += "</relatedItem>";
  }
  // The start must leave both relatedItem and titleInfo open, because both are closed here.
  // Nothing checks for empty content, so a caller that wants no empty series must test before
  // calling.
  void WriteSeries(std::string_view start, std::string_view title_content) {
    out_ += kElementLine;
    out_ += start;
    out_ += title_content;
    out_ += "</titleInfo></relatedItem>";
  }

  // The start and end markup appear only together with a subfield, so a missing one leaves no
  // empty element behind.
  std::string Escaped(std::string_view start, std::string_view code, std::string_view end) {
    std::string text;
    return FirstSubfield(r_, code, text) ? std::string(start) + Esc(r_, text) + std::string(end) : std::string();
  }

  // Each $n and $p after the first of `from`, as a part number.
  std::string PartsAfter(std::string_view from) {
    std::string parts;
    if (!r_.SfdFindFirst(from)) return parts;
    // The search has placed the cursor on the starting subfield and the walk continues behind it.
    // With $n 1 $a T $n 2 $p X and a start of "a", the parts are "2" and "X"; the $n before the $a
    // is passed over.
    while (r_.SfdMoveNext(true)) {
      const std::string code = r_.SfdCode();
      if (code == "n" || code == "p") parts += Element(r_, {.path = "partNumber", .codes = code, .stops = kLetters});
    }
    return parts;
  }

  std::string FormOfItem() {
    return Escaped("<physicalDescription><form>", "h", "</form></physicalDescription>");
  }
  std::string Issn() { return ElementFrom(r_, "x", {.path = "identifier type=\"issn\"", .codes = "x"}); }
  std::string Isbn() { return ElementFrom(r_, "z", {.path = "identifier type=\"isbn\"", .codes = "z"}); }

  void Series440() {
    // Element reads from the current subfield, so the $v test has to come directly before it. The
    // number is taken before the cursor goes back for the title, although it is written after it.
    const std::string part =
        HasSubfield(r_, "v") ? Element(r_, {.path = "partNumber", .codes = "v", .stops = "avx"}) : std::string();
    // Only a first subfield that is an $a is the title.
    r_.SfdMoveFirst(true);
    const std::string title = Element(r_, {.path = "title", .codes = "a", .stops = "avx"});
    WriteSeries("<relatedItem type=\"series\"><titleInfo>", title + part);
  }

  // Each $a of an untraced series statement is a series, its $v the
  // numbering; the last is written as the series.
  void Series490() {
    // Holds a title that is not yet written. For $a A $v 1 $a B, the $v writes A with its number
    // and no type, and B, still held at the end, is written with type="series". For $a A $a B, the
    // second $a writes A without a type.
    std::string pending;
    if (r_.SfdMoveTop()) {
      while (r_.SfdMoveNext(true)) {
        const std::string code = r_.SfdCode();
        if (code == "a") {
          if (!pending.empty()) WriteSeries("<relatedItem><titleInfo>", pending);
          pending = Element(r_, {.path = "title", .codes = "a", .stops = "av"});
        } else if (code == "v") {
          const std::string part = Element(r_, {.path = "partNumber", .codes = "v", .stops = "a"});
          // Numbering with no held title is dropped, as with a second $v after the same $a.
          // Clearing the title once it is written keeps it from being written again at the end.
          if (!pending.empty()) {
            WriteSeries("<relatedItem><titleInfo>", pending + part);
            pending.clear();
          }
        }
      }
    }
    if (!pending.empty()) WriteSeries("<relatedItem type=\"series\"><titleInfo>", pending);
  }

  std::string OriginalVersion() {
    std::string content = ElementFrom(r_, "t", {.path = "title", .codes = "t"});
    content += ElementFrom(r_, "a", {.path = "name", .codes = "a"});
    // Publisher and edition are gathered first so that originInfo is written only when at least
    // one of them exists.
    const std::string origin = ElementFrom(r_, "c", {.path = "publisher", .codes = "c"}) +
                               ElementFrom(r_, "b", {.path = "edition", .codes = "b"});
    if (!origin.empty()) content += "<originInfo>" + origin + "</originInfo>";
    return content + Issn() + Isbn();
  }

  // A name/title added entry or a series added entry by name.
  std::string NameTitle(const std::string& tag) {
    // The tag's digits select the variant, so the tag must have three characters. 711 gives kind
    // '1' and meeting; 810 gives kind '1', no meeting, and series.
    const char kind = tag[1];  // 0 personal, 1 corporate or meeting
    const bool meeting = tag[2] == '1';
    const bool series = tag[0] == '8';
    std::string role;
    // A personal name takes $e as its role, or "Contributor" without one. A corporate name prefers
    // $4 and falls back on $e. A meeting name uses $4 only, so its $e is not taken as a role.
    if (kind == '0') {
      if (!FirstSubfield(r_, "e", role)) role = "Contributor";
    } else if (!FirstSubfield(r_, "4", role) && !meeting) {
      FirstSubfield(r_, "e", role);
    }
    // A $v becomes a separate part number only in the 8XX series entries.
    const std::string part = series && HasSubfield(r_, "v")
                                 ? Element(r_, {.path = "partNumber", .codes = "v", .stops = kLetters})
                                 : std::string();
    std::string title_content =
        ElementFrom(r_, "t", {.path = "title", .codes = meeting ? "tgfklsv" : "tgfklmors"}) + part;
    if (HasSubfield(r_, "t")) title_content += PartsAfter("t");
    std::string content = title_content.empty() ? std::string() : "<titleInfo>" + title_content + "</titleInfo>";
    // Reading the title has moved the subfield cursor, so it goes back to the top before the name
    // is assembled. The assembler receives the content with the title already in it.
    r_.SfdMoveTop();
    if (kind == '0') {
      r_.XmlModsAssembleNamePersonal(content, role, "personal", kElementLine, "naf");
    } else if (meeting) {
      r_.XmlModsAssembleNameConference(content, role, "conference", kElementLine, "naf");
    } else {
      r_.XmlModsAssembleNameCorporate(content, role, "corporate", kElementLine, "naf");
    }
    return content;
  }

  std::string Analytic730() {
    // C++ does not fix the order in which the operands of + are evaluated. That does no harm here,
    // because each call positions the subfield cursor for itself.
    return ElementFromTop(r_, {.path = "title", .codes = "adfgklmors"}) + PartsAfter("a") + FormOfItem() + Issn();
  }

  std::string Analytic740() {
    const std::string title_content = ElementFromTop(r_, {.path = "title", .codes = "a"}) + PartsAfter("a") + FormOfItem();
    // An empty result stays without its wrapper, so that Write can recognise it and skip the item.
    return title_content.empty() ? title_content : "<titleInfo>" + title_content + "</titleInfo>";
  }

  void Series830() {
    // Fetched in a statement of its own because Element depends on the cursor position left by the
    // $v test; inside the sum below, another call could move the cursor in between.
    const std::string part =
        HasSubfield(r_, "v") ? Element(r_, {.path = "partNumber", .codes = "v", .stops = kLetters}) : std::string();
    const std::string title_content = ElementFromTop(r_, {.path = "title", .codes = "adfgklmors"}) + part +
                                      PartsAfter("a") + FormOfItem() + Issn();
    // Unlike a 440, an 830 that yields no content writes no series at all.
    if (!title_content.empty()) WriteSeries("<relatedItem type=\"series\"><titleInfo>", title_content);
  }

  void Linking(const std::string& tag) {
    // 765, 767, 777 and 787 continue with an empty type, and Write then leaves the attribute out.
    // Other tags that are not listed return before anything is written.
    std::string_view type;
    if (tag == "760" || tag == "762") type = "series";
    else if (tag == "770" || tag == "774") type = "constituent";
    else if (tag == "772" || tag == "773") type = "host";
    else if (tag == "775") type = "otherVersion";
    else if (tag == "776") type = "otherFormat";
    else if (tag == "780") type = "preceding";
    else if (tag == "785") type = "succeeding";
    else if (tag == "786") type = "original";
    else if (tag != "765" && tag != "767" && tag != "777" && tag != "787") return;

    std::string label;
    std::string text;
    bool title_label = true;
    if (tag == "773") {
      // For a host item $3 is preferred as the label and $i is the fallback; the other linking
      // entries look at $i only.
      if (FirstSubfield(r_, "3", text) || FirstSubfield(r_, "i", text)) {
        AppendAttribute(label, "displayLabel", Esc(r_, text));
      } else {
        // A TAB in the host's title gives no label; the title is written
        // from before it (the record keeps its text).
        title_label = false;
      }
    } else if (FirstSubfield(r_, "i", text)) {
      AppendAttribute(label, "displayLabel", Esc(r_, text));
    }

    std::string content;
    if (HasSubfield(r_, "a")) {
      content += "<name>" + Element(r_, {.path = "namePart", .codes = "a"}) +
                 "<role><roleTerm type=\"text\">creator</roleTerm></role></name>";
    }
    // The titleInfo wrapper is written even without $t and $g, so the content is never empty and
    // Write puts out every linking entry that gets this far.
    content += "<titleInfo>" + ElementFrom(r_, "t", {.path = "title", .codes = "t", .no_label = !title_label}) +
               ElementFrom(r_, "g", {.path = "partNumber", .codes = "g"}) + "</titleInfo>";
    // $p and $s each get an abbreviated title of their own, $p first whatever the field order.
    for (const std::string_view code : {"p", "s"}) {
      if (HasSubfield(r_, code))
        content += "<titleInfo type=\"abbreviated\">" + Element(r_, {.path = "title", .codes = code}) + "</titleInfo>";
    }
    std::string origin;
    // In a 775, $f is read as a place code and, further down, $e as a language code; the other
    // linking tags ignore both.
    if (tag == "775") origin += ElementFrom(r_, "f", {.path = "place><placeTerm type=\"code\"", .codes = "f"});
    origin += ElementFrom(r_, "d", {.path = "publisher", .codes = "d"});
    origin += ElementFrom(r_, "b", {.path = "edition", .codes = "b"});
    if (!origin.empty()) content += "<originInfo>" + origin + "</originInfo>";
    if (tag == "775")
      content += Escaped("<language><languageTerm type=\"code\" authority=\"iso639-2b\">", "e",
                         "</languageTerm></language>");
    content += Escaped("<physicalDescription><extent>", "h", "</extent></physicalDescription>");
    if (tag == "786") content += Escaped("<subject><temporal encoding=\"iso8601\">", "j", "</temporal></subject>");
    content += Escaped("<note>", "n", "</note>");
    if (tag == "760") content += ElementFrom(r_, "o", {.path = "identifier", .codes = "o"});
    content += Issn();
    content += Isbn();
    // The control number is kept only when it contains the code that Nuc returns. An empty code
    // has to be ruled out first, since find reports an empty string as present in any text.
    // FirstSubfield also puts the cursor on the $w that Element reads.
    if (FirstSubfield(r_, "w", text) && !r_.Nuc().empty() && text.find(r_.Nuc()) != std::string::npos)
      content += Element(r_, {.path = "identifier type=\"local\"", .codes = "w"});
    if (tag == "773") content += HostDetails();
    Write(type, label, content);
  }

  // The identifier, part text and numbering of a host item entry.
  std::string HostDetails() {
    std::string content;
    std::string text;
    if (FirstSubfield(r_, "9", text)) {
      // The result of ResolverIdentifier is not tested. These defaults, "unknown" and the whole
      // text, stand whenever the call does not replace them.
      std::string_view type = "unknown";
      std::string_view id = text;
      ResolverIdentifier(text, type, id);
      content += "<identifier type=\"" + std::string(type) + "\">" + Esc(r_, id) + "</identifier>";
    }
    // The same $g has already been written by Linking as a part number inside titleInfo; here it
    // is repeated as the text of the part.
    content += ElementFrom(r_, "g", {.path = "part><text", .codes = "g"});
    if (FirstSubfield(r_, "q", text)) {
      // "volume:issue:page" as levels of detail; a fourth piece and what
      // follows it is where the item starts.
      const std::string numbering = Esc(r_, text);
      // A view into the escaped string, which must stay alive and unchanged while the loop cuts
      // pieces off the front.
      std::string_view rest = numbering;
      std::string pieces;
      // "12:3:45" gives levels 1 to 3 with the numbers 12, 3 and 45, then ends for lack of a
      // colon. "12:3:45:7:8" reaches level 4, where the uncut rest "7:8" becomes the start. A
      // plain "12" gives level 1 alone.
      for (int level = 1;; ++level) {
        if (level == 4) {
          pieces += "<extent><start>" + std::string(rest) + "</start></extent>";
          break;
        }
        const size_t colon = rest.find(':');
        // Without a colon the length is npos, and substr then takes all that remains.
        pieces += "<detail level=\"" + std::to_string(level) + "\"><number>" + std::string(rest.substr(0, colon)) +
                  "</number></detail>";
        // This exit must come before the prefix is removed: npos + 1 wraps to 0, so nothing would
        // be cut and the last piece would be repeated at the next level.
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
      }
      content += "<part>" + pieces + "</part>";
    }
    return content;
  }

  Utf8MarcRecordClass& r_;
  std::string& out_;
};

}  // namespace

void ModsRelatedItems(Utf8MarcRecordClass& r, std::string& out) {
  RelatedItems items(r, out);
  // The empty tag prefix selects every field, so the items come out in record order, not grouped
  // by type.
  ForEachField(r, "", [&](const std::string& tag) { items.Field(tag); });
}

}  // namespace quillmend::marc::xml
