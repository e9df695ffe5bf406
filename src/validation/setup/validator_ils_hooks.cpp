// The ILS reader the look-up checks use, the progress control in which the
// URL test shows its work, and the component's version.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "common/component_error.h"
#include "ilsreader/quorle_class7.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {

ilsreader::QuorleClass7& OrvikClassUtf8::IlsReader() {
  if (!ils_reader_) ils_reader_ = std::make_unique<ilsreader::QuorleClass7>(context_);
  return *ils_reader_;
}

void OrvikClassUtf8::PrimeIlsReader() {
  if (quorle_initialized_ || ils_reader_primed_) return;
  ilsreader::QuorleClass7& reader = IlsReader();
  if (table_name_prefix_.empty()) return;
  reader.TableNamePrefix(table_name_prefix_);
  if (database_handle_ != nullptr && environment_handle_ != nullptr) {
    reader.DatabaseHandle(database_handle_);
    reader.EnvironmentHandle(environment_handle_);
    ils_reader_primed_ = true;
    return;
  }
  if (!pwd_.empty() && !uid_.empty() && !dsn_.empty()) {
    reader.DSN(dsn_);
    reader.uID(uid_);
    reader.PWD(pwd_);
    quorle_initialized_ = true;
    ils_reader_primed_ = true;
  }
}

void OrvikClassUtf8::CommunicationLabel(HostTextControl* v) {
  const HostTextControl::Kind kind = v == nullptr ? HostTextControl::Kind::kOther : v->ControlKind();
  // Refused before anything is stored, so a wrong control leaves the one
  // handed in before at work.
  if (kind == HostTextControl::Kind::kOther) {
    throw ComponentError(kInvalidPropertyValue, "Quorle",
                         "Invalid value for CommunicationLabel property: not text box control or label control");
  }
  communication_label_ = v;
  communication_label_is_set_ = true;
  communication_label_active_ = true;
  communication_label_kind_ = kind == HostTextControl::Kind::kLabel ? "L" : "T";
}

void OrvikClassUtf8::WriteCommunicationLabel(std::string_view text) {
  if (!communication_label_is_set_ || !communication_label_active_ || communication_label_ == nullptr) return;
  communication_label_->Text(text);
}

std::string OrvikClassUtf8::Version() const {
  return std::to_string(internal::kVersionMajor) + "." + std::to_string(internal::kVersionMinor) + "." +
         std::to_string(internal::kVersionRevision);
}

}  // namespace quillmend::validation
