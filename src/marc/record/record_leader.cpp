// The leader and its guarded changes, the record format code, record kinds,
// the start of a new record and the institution symbol.
#include "marc/utf8_marc_record.h"

#include <ctime>

#include "common/component_error.h"
#include "marc/record/record_internal.h"

namespace quillmend::marc {

using internal::kDelimiter;

namespace {

constexpr std::string_view kDefaultLeader = "00000n    2200000n  4500";

}  // namespace

namespace internal {

std::string LocalTimestamp(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  const size_t n = std::strftime(buffer, sizeof buffer, format, &local);
  return std::string(buffer, n);
}

}  // namespace internal

void Utf8MarcRecordClass::NewRecord(std::string_view sRecordType,
                                    std::string_view sBibliographicLevel) {
  input_text_.clear();
  ClearRecord();
  leader_ = std::string(kDefaultLeader);
  fld_order_changed_ = sfd_order_changed_ = false;
  made_by_new_record_ = true;
  ChangeLeaderValue(6, sRecordType);
  const bool no_level = std::string_view("wuvxyz").find(sRecordType) != std::string_view::npos;
  ChangeLeaderValue(7, no_level ? std::string_view(" ") : sBibliographicLevel);
  ChangeLeaderValue(9, utf8_mode_ ? "a" : " ");
  format_code_ = SetFormatCode("");
  const FormatFamily family = FamilyOfFormat(format_code_);
  PrepareFldOrder(family);
  // Each family's subfield-order table is completed at its first use.
  PrepareSfdOrder(family);

  const std::string stamp = internal::LocalTimestamp("%Y%m%d%H%M%S") + ".0";
  FldAdd("005", "", stamp, false);
  const std::string date = stamp.substr(2, 6);
  FldAdd("008", "", Default008(format_code_, date), false);
  if (format_code_ == "H") Change008Value(26, date);
}

void Utf8MarcRecordClass::Leader(std::string_view vNewValue) {
  if (vNewValue.size() < 24) return;
  for (const int p : {5, 6, 7, 8, 9, 17, 18, 19})
    ChangeLeaderValue(p, vNewValue.substr(static_cast<size_t>(p), 1));
  // A leader is 24 characters: more would shift the directory on output.
  leader_ = std::string(vNewValue.substr(0, 24));
  format_code_ = SetFormatCode("");
}

std::string Utf8MarcRecordClass::GetLeaderValue(int MarcLeaderPosition, int MarcLeaderLength) const {
  if (MarcLeaderPosition < 0 || MarcLeaderLength < 0)
    throw ComponentError(5, "MarcClass", "Invalid procedure call or argument");
  if (leader_.empty() || MarcLeaderPosition > 23 || MarcLeaderPosition + MarcLeaderLength > 24)
    return {};
  return std::string(internal::Mid(leader_, static_cast<size_t>(MarcLeaderPosition),
                                   static_cast<size_t>(MarcLeaderLength)));
}

void Utf8MarcRecordClass::ChangeLeaderValue(int iStartingPosition, std::string_view sNewLeaderValue) {
  const int n = static_cast<int>(sNewLeaderValue.size());
  if (n == 0 || iStartingPosition < 0 || iStartingPosition + n > 24 || iStartingPosition > 23 ||
      leader_.size() < 24)
    return;
  if (iStartingPosition == 6 && leader_[6] != ' ') {
    constexpr std::string_view kBibliographic = "acdefgijkmoprt";
    constexpr std::string_view kHoldings = "uvxy";
    const char now = leader_[6];
    const char wanted = sNewLeaderValue[0];
    if (kBibliographic.find(now) != std::string_view::npos) {
      if (kBibliographic.find(wanted) == std::string_view::npos) return;
    } else if (kHoldings.find(now) != std::string_view::npos) {
      if (kHoldings.find(wanted) == std::string_view::npos) return;
    } else {
      return;
    }
  }
  // Within the leader, as the guard above has it: the octets replaced where
  // they stand. Only a change of position 09 may have to be undone.
  std::string old_leader;
  if (iStartingPosition == 9) old_leader = leader_;
  leader_.replace(static_cast<size_t>(iStartingPosition), static_cast<size_t>(n), sNewLeaderValue);
  if (iStartingPosition == 9 && leader_[9] != old_leader[9]) {
    try {
      if (leader_[9] == 'a') {
        CharacterSetOut("U");
      } else {
        leader_[9] = ' ';
        CharacterSetOut("V");
      }
    } catch (const ComponentError&) {
      leader_ = old_leader;  // the record stays in the set it is held in
      throw;
    }
  }
  if (iStartingPosition == 6 || iStartingPosition == 7) format_code_ = SetFormatCode("");
}

std::string Utf8MarcRecordClass::SetFormatCode(std::string_view sMarcLeader) const {
  const std::string_view leader = sMarcLeader.empty() ? std::string_view(leader_) : sMarcLeader;
  char type = '\0';
  if (leader.size() >= 24) {
    type = leader[6];
  } else if (!leader.empty()) {
    type = leader[0];
  }
  switch (type) {
    case 'a':
      return SerialBibliographicRecord(leader) ? "S" : "B";
    case 't':
      return "B";
    case 'c':
    case 'd':
    case 'i':
    case 'j':
      return "M";
    case 'e':
    case 'f':
      return "P";
    case 'g':
    case 'k':
    case 'o':
    case 'r':
      return "F";
    case 'm':
      return "D";
    case 'b':
    case 'p':
      return "U";
    case 'u':
    case 'v':
    case 'x':
    case 'y':
      return "H";
    case 'z':
      return "A";
    case 'q':
      return "Q";
    case 'w':
      return "W";
    default:
      return "?";
  }
}

bool Utf8MarcRecordClass::SerialBibliographicRecord(std::string_view sLeader) const {
  std::string_view pair;
  if (sLeader.empty()) {
    if (leader_.empty()) return false;
    pair = internal::Mid(leader_, 6, 2);
  } else if (sLeader.size() == 2) {
    pair = sLeader;
  } else if (sLeader.size() >= 7) {
    pair = internal::Mid(sLeader, 6, 2);
  } else {
    return false;
  }
  if (pair.empty() || pair[0] != 'a') return false;
  return pair.size() < 2 || pair[1] == 'b' || pair[1] == 'i' || pair[1] == 's';
}

bool Utf8MarcRecordClass::NationalAuthorityRecord(std::string& sReturnedAuthorityStandardNumber) {
  sReturnedAuthorityStandardNumber.clear();
  if (format_code_ != "A") return false;
  const int remembered = fld_pointer_;
  bool result = false;
  if (FldFindFirst("010", "")) {
    sReturnedAuthorityStandardNumber = "010: " + FldText();
    result = true;
  } else {
    FldMoveTop();
    while (!result && FldFindNext("035", "")) {
      if (!SfdFindFirst("a", "")) continue;
      const std::string norm = SfdNorm();
      std::string_view list = national_institutions_;
      while (!list.empty() && !result) {
        const size_t blank = list.find(' ');
        const std::string_view code = list.substr(0, blank);
        list = blank == std::string_view::npos ? std::string_view() : list.substr(blank + 1);
        if (!code.empty() && norm.find(code) != std::string::npos) result = true;
      }
      if (!result && norm.size() >= 2 &&
          std::string_view("*SH *N *NO *NB *NR *NS*").find(norm.substr(0, 2)) != std::string_view::npos)
        result = true;
      if (result) sReturnedAuthorityStandardNumber = "035: " + SfdText();
    }
    if (!result && FldFindFirst("040", "") &&
        FldText().find(std::string(1, kDelimiter) + "aDNLM") != std::string::npos)
      result = true;
  }
  FldPointer(remembered);
  return result;
}

void Utf8MarcRecordClass::NationalAuthorityInstitutions(std::string_view vNewValue) {
  national_institutions_ = NormString(vNewValue, true, "V");
}

void Utf8MarcRecordClass::Nuc(std::string_view vNewValue) {
  nuc_ = RemoveRepeatedCharacters(internal::Trim(vNewValue), " ");
  if (nuc_.empty()) return;
  const std::string marker = std::string(1, kDelimiter) + "5";
  local_5_list_ = marker + ReplaceCharacters(vNewValue, " ", " " + marker, false);
}

}  // namespace quillmend::marc
