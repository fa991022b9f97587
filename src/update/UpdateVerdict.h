#pragma once
// What the update file says, and what the program tells the user about it.
#include <string>
#include <string_view>

namespace velmora {

// Lines 1 to 3 of an update file; missing lines are empty.
struct UpdateFile {
  std::string version;      // the newest published version, as written ("1.3.9")
  std::string address;      // a page with more information
  std::string description;  // "#13" already turned into line breaks
};

// Reads the first three lines of an update file's text (CR LF or LF; UTF-8,
// else Windows-1250); later lines are ignored.
UpdateFile ParseUpdateFile(std::string_view text);

// The running version as a number: "Velmora v1.3" and ".8" give 1.38.
long double RunningVersionNumber();

enum class UpdateKind {
  Newest,       // the published version is the running one
  Unpublished,  // the running version is newer than the published one
  Available,    // a newer version is published
};

struct UpdateVerdict {
  UpdateKind kind = UpdateKind::Newest;
  std::string text;        // the information box's text
  bool offerMore = false;  // Yes/No: "Czy chcesz dowiedzieć się więcej?"
};

// Version texts become numbers with ParseNumber ("1.3.10" counts as 1.31).
// A free update when the whole-number parts agree, else a paid one.
UpdateVerdict JudgeUpdate(const UpdateFile& file, long double running);

// True for an http or https address with a host; nothing else is opened.
bool IsWebAddress(std::string_view address);

}  // namespace velmora
