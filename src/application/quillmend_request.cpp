// The request in hand: from its acceptance until it is done or written
// back. Its file stays beside the queue as "<name>.cor.inprogress" the whole
// time, so that no way of stopping loses it.
#include "application/quillmend.h"

#include "platform/file_ops.h"

namespace quillmend::application {

void Quillmend::CompleteRequestInHand() {
  if (!in_hand_) return;
  in_hand_ = false;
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
  in_hand_ = false;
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

void Quillmend::RefuseRequestInHand(const std::string& why) {
  if (!in_hand_) return;
  const std::string path = request_path_;
  reported_.insert(path);
  Note(why + "; the request is written back to " + path + " and passed over until the program starts again");
  WriteBackRequestInHand();
}

}  // namespace quillmend::application
