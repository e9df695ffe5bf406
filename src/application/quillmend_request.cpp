// The request in hand: from its acceptance until it is done or written
// back. Its file stays beside the queue as "<name>.cor.inprogress" the whole
// time, so that no way of stopping loses it.
#include "application/quillmend.h"

#include "platform/file_ops.h"

namespace quillmend::application {
namespace {

// How many set-aside files of one name are kept before a new one is refused
// a name: a request refused again and again does not fill the queue.
constexpr int kMostRefusedCopies = 99;

}  // namespace

void Quillmend::InHand(bool in_hand) {
  in_hand_ = in_hand;
  std::lock_guard lock(kept_mutex_);
  kept_file_ = in_hand ? request_path_ + ".inprogress" : std::string();
}

std::string Quillmend::KeptRequestFile() const {
  std::lock_guard lock(kept_mutex_);
  return kept_file_;
}

void Quillmend::CompleteRequestInHand() {
  if (!in_hand_) return;
  SyncReports();
  InHand(false);
  const std::string kept = request_path_ + ".inprogress";
  const platform::FileOpResult removed = platform::RemoveFile(kept);
  if (!removed.ok) {
    const std::string text = "The request " + request_path_ + " is done, but its file " + kept +
                             " could not be removed (" + removed.message + "); it comes back at the next start";
    Note(text);
  }
}

bool Quillmend::WriteBackRequestInHand() {
  if (!in_hand_) return false;
  SyncReports();
  InHand(false);
  const std::string kept = request_path_ + ".inprogress";
  const std::string refused = WriteCorrectionRequest(request_path_, GeneralRecord(), scrambler_, request_, request_mode_);
  if (!refused.empty()) {
    const std::string text = "The request " + request_path_ + " could not be written back (" + refused +
                             "); it is kept as " + kept + " and comes back at the next start";
    Note(text);
    return false;
  }
  const platform::FileOpResult removed = platform::RemoveFile(kept);
  if (!removed.ok) {
    const std::string text = "The request " + request_path_ + " was written back, but " + kept +
                             " could not be removed (" + removed.message + ")";
    Note(text);
  }
  DebugLine("Request written back to " + request_path_);
  return true;
}

std::string Quillmend::PutRequestAside(const std::string& path, const std::string& kept, const std::string& reason,
                                       std::string_view title, const std::string& text) {
  std::string aside = path + ".refused";
  platform::FileOpResult renamed = platform::RenameNoReplace(kept, aside);
  for (int n = 2; !renamed.ok && n <= kMostRefusedCopies && platform::FileMode(aside); ++n) {
    aside = path + ".refused." + std::to_string(n);
    renamed = platform::RenameNoReplace(kept, aside);
  }
  if (!renamed.ok) {
    reported_.insert(path);
    const std::string why = "it cannot be renamed " + aside + " (" + renamed.message + ")";
    RequestSetAside(path, reason + "; " + why + ", and is passed over until the program starts again");
    front_end_.MessageBox(title, text + "\nThe request cannot be set aside: " + why + ".");
    return {};
  }
  RequestSetAside(path, reason + "; set aside as " + aside);
  front_end_.MessageBox(title, text + "\nThe request is set aside as " + aside + ".");
  return aside;
}

void Quillmend::PutRequestInHandAside(const std::string& reason) {
  if (!in_hand_) return;
  InHand(false);
  PutRequestAside(request_path_, request_path_ + ".inprogress", reason, "Correction data problem",
                  "Data error for input file:\n" + request_path_ + "\nMessage: " + reason);
}

}  // namespace quillmend::application
