#include "correction/changes_not_logged.h"

#include <algorithm>
#include <string>

#include "correction/marc_corr_class_utf8.h"

namespace quillmend::correction {
namespace {

using marc::ExchangeField;

// Beyond this many cells the fields between the common head and tail are
// not aligned field by field: each is then paired by its tag alone.
constexpr std::size_t kAlignmentCells = 1u << 20;

bool Same(const ExchangeField& a, const ExchangeField& b) { return a.tag == b.tag && a.data == b.data; }

// Whether a log entry's field is `field`: its tag, indicators and text, or
// a control field's text alone. The log gives a heading without the $6
// that links it to its 880 partner.
bool Names(std::string_view tag, std::string_view indicators, std::string_view text, const ExchangeField& field,
           bool lenient_indicators) {
  if (tag != field.tag) return false;
  if (tag.starts_with("00")) return field.data == text;
  if (field.data.size() < 2) return false;
  std::string_view own = field.data.substr(2);
  if (own != text && own.starts_with("\x1f" "6")) own = own.substr(std::min(own.find('\x1f', 1), own.size()));
  return own == text && (lenient_indicators || field.data.substr(0, 2) == indicators);
}

// The log's entries, read once.
struct LoggedField {
  std::string old_tag, old_indicators, old_field, new_tag, new_indicators, new_field;
};

std::vector<LoggedField> LogOf(MarcCorrClassUtf8& engine) {
  std::vector<LoggedField> log;
  const int selected = engine.LogMessageNumber();
  for (int n = 1; n <= engine.LogMessageCount(); ++n) {
    engine.LogMessageNumber(n);
    log.push_back({engine.LogMessageOldTag(), engine.LogMessageOldIndicators(), engine.LogMessageOldField(),
                   engine.LogMessageNewTag(), engine.LogMessageNewIndicators(), engine.LogMessageNewField()});
  }
  engine.LogMessageNumber(selected);
  return log;
}

bool Logged(const std::vector<LoggedField>& log, const UnloggedChange& change) {
  return std::any_of(log.begin(), log.end(), [&](const LoggedField& e) {
    // The field read may stand in another form than the engine held it
    // ("#" for a blank indicator): its text is what names it.
    return (change.after && Names(e.new_tag, e.new_indicators, e.new_field, *change.after, false)) ||
           (change.before && Names(e.old_tag, e.old_indicators, e.old_field, *change.before, true));
  });
}

// The fields of `before` and `after` that are matched, as index pairs in
// order: the longest run of fields equal in both.
std::vector<std::pair<std::size_t, std::size_t>> Matched(const std::vector<ExchangeField>& before,
                                                         const std::vector<ExchangeField>& after) {
  std::vector<std::pair<std::size_t, std::size_t>> matched;
  std::size_t head = 0;
  while (head < before.size() && head < after.size() && Same(before[head], after[head])) {
    matched.emplace_back(head, head);
    ++head;
  }
  std::size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         Same(before[before.size() - 1 - tail], after[after.size() - 1 - tail]))
    ++tail;
  const std::size_t n = before.size() - head - tail;
  const std::size_t m = after.size() - head - tail;
  if (n > 0 && m > 0 && (n + 1) * (m + 1) <= kAlignmentCells) {
    // Lengths of the longest common runs of the suffixes.
    std::vector<std::uint32_t> cells((n + 1) * (m + 1), 0);
    const auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return cells[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;)
      for (std::size_t j = m; j-- > 0;)
        at(i, j) = Same(before[head + i], after[head + j]) ? at(i + 1, j + 1) + 1
                                                             : std::max(at(i + 1, j), at(i, j + 1));
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
      if (Same(before[head + i], after[head + j])) {
        matched.emplace_back(head + i++, head + j++);
      } else if (at(i + 1, j) >= at(i, j + 1)) {
        ++i;
      } else {
        ++j;
      }
    }
  }
  for (std::size_t t = tail; t-- > 0;) matched.emplace_back(before.size() - 1 - t, after.size() - 1 - t);
  return matched;
}

// The fields of one stretch between matched fields: each of `before`
// paired with the next of `after` of its tag, the rest alone.
void PairStretch(const std::vector<ExchangeField>& before, std::size_t b0, std::size_t b1,
                 const std::vector<ExchangeField>& after, std::size_t a0, std::size_t a1,
                 std::vector<UnloggedChange>& out) {
  std::vector<bool> paired(a1 - a0, false);
  std::size_t from = a0;
  for (std::size_t b = b0; b < b1; ++b) {
    UnloggedChange change{before[b], std::nullopt};
    for (std::size_t a = from; a < a1; ++a) {
      if (!paired[a - a0] && after[a].tag == before[b].tag) {
        paired[a - a0] = true;
        change.after = after[a];
        from = a + 1;
        break;
      }
    }
    out.push_back(change);
  }
  for (std::size_t a = a0; a < a1; ++a)
    if (!paired[a - a0]) out.push_back({std::nullopt, after[a]});
}

}  // namespace

std::vector<UnloggedChange> ChangesNotLogged(MarcCorrClassUtf8& engine, std::string_view before,
                                             std::string_view after) {
  const std::vector<ExchangeField> was = marc::ExchangeFields(before);
  const std::vector<ExchangeField> is = marc::ExchangeFields(after);
  if (was.empty() || is.empty()) return {};
  std::vector<UnloggedChange> changes;
  std::size_t b = 0;
  std::size_t a = 0;
  std::vector<std::pair<std::size_t, std::size_t>> matched = Matched(was, is);
  matched.emplace_back(was.size(), is.size());  // the end closes the last stretch
  for (const auto& [mb, ma] : matched) {
    PairStretch(was, b, mb, is, a, ma, changes);
    b = mb + 1;
    a = ma + 1;
  }
  const std::vector<LoggedField> log = LogOf(engine);
  std::erase_if(changes, [&](const UnloggedChange& change) { return Logged(log, change); });
  return changes;
}

}  // namespace quillmend::correction
