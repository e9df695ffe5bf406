// Validation in the correction run: the validation object set up for a
// request whose settings ask for validation, the supplementary rule file a
// request may name, and a changed record handed to the validator and taken
// back as it corrected it.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "application/correction_run.h"
#include "application/quillmend.h"
#include "application/settings.h"
#include "platform/file_ops.h"
#include "validation/orvik_class_utf8.h"

namespace quillmend::application {
namespace {

// A folder as the validation object keeps it: "/" between the parts and at
// the end.
std::string FolderAsKept(std::string folder) {
  for (char& c : folder) {
    if (c == '\\') c = '/';
  }
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::optional<std::string> SupplementaryRuleFile(const std::string& rules_folder, const std::string& named) {
  namespace fs = std::filesystem;
  if (named.empty()) return std::string();
  const std::optional<std::string> path = LinuxPathFromSetting(named);
  if (!path || path->empty() || rules_folder.empty()) return std::nullopt;
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(fs::path(rules_folder), ec);
  if (ec) return std::nullopt;
  // A name or a relative path is read from the rules folder; any path must
  // come to a file there once its links are resolved.
  const fs::path wanted = fs::path(*path).is_absolute() ? fs::path(*path) : folder / *path;
  const fs::path resolved = fs::weakly_canonical(wanted, ec);
  if (ec) return std::nullopt;
  const fs::path inside = resolved.lexically_relative(folder);
  if (inside.empty() || *inside.begin() == ".." || inside == ".") return std::nullopt;
  return resolved.string();
}

validation::OrvikClassUtf8& CorrectionRun::Validator(Quillmend& app) {
  if (!validator_) validator_ = std::make_unique<validation::OrvikClassUtf8>(app.Ctx());
  return *validator_;
}

bool CorrectionRun::SetUpValidation(Quillmend& app) {
  const Settings::ValidationSection& s = app.Options().Validation;
  if (s.ValidationScheme != 0 && s.ValidationScheme != 1) return true;
  app.SetStatus("VALIDATION");
  const std::string& named = app.Request().SupplementaryValidationFile;
  const std::optional<std::string> supplementary = SupplementaryRuleFile(s.ValidationRulesPath, named);
  if (!supplementary) {
    // Never opened: a request may name rules only from the rules folder.
    app.PutRequestInHandAside("The supplementary rule file " + named + " lies outside the folder of validation rules " +
                            s.ValidationRulesPath);
    return false;
  }
  if (!supplementary->empty()) {
    // Looked at without waiting on it: a FIFO in its place would hold the
    // program when the validator opens it.
    std::string why;
    const int fd = platform::OpenRegularFile(*supplementary, why);
    if (fd < 0) {
      app.PutRequestInHandAside("The supplementary rule file " + named + " cannot be read: " + why);
      return false;
    }
    ::close(fd);
  }
  validation::OrvikClassUtf8& v = Validator(app);
  v.MakeNoChange(false);
  // Setting a folder reloads the tables and rules at the next validation:
  // only a folder that differs is set.
  const auto differs = [](const std::string& setting, const std::string& held) {
    return !setting.empty() && FolderAsKept(setting) != held;
  };
  if (differs(s.ValidationRulesPath, v.ConfigurationFilePath())) v.ConfigurationFilePath(s.ValidationRulesPath);
  if (differs(s.CompressedTagTablepath, v.CompressedTagTablePath())) {
    v.CompressedTagTablePath(s.CompressedTagTablepath);
  }
  if (differs(s.VuzoderTagTablePath, v.TagTablePath())) v.TagTablePath(s.VuzoderTagTablePath);
  v.SupplementaryBibConfigFile(*supplementary);
  return true;
}

void CorrectionRun::ValidateChangedRecord(Quillmend& app, std::string& record, bool& changed) {
  changed = false;
  if (!validator_ || validator_->ConfigurationFilePath().empty()) return;
  validation::OrvikClassUtf8& v = *validator_;
  try {
    v.MarcRecordIn(record);
    v.ValidateMarcRecord("");
    v.MakeNoChange(false);
    if (v.MarcRecordModified()) {
      changed = true;
      record = v.MarcRecordOut();
    }
  } catch (const std::exception& e) {
    // The record goes on as it was. A fault of the configuration would
    // leave every record unvalidated: each kind of fault is said once.
    const std::string text = "The record could not be validated: " + std::string(e.what());
    if (validation_faults_.insert(text).second) app.Note(text);
    app.DebugLine(text);
  }
}

bool CorrectionRun::ValidationReCastThesisNotes() {
  if (!validator_) return false;
  // Built-in changes carry their number negated.
  constexpr std::int16_t kThesisNoteReCast = -10;
  for (std::int16_t i = 0; i < validator_->ChangeMessageCount(); ++i) {
    validator_->ChangeMessage(i);
    if (validator_->ChangeMessageRuleNumber() == kThesisNoteReCast) return true;
  }
  return false;
}

}  // namespace quillmend::application
