#pragma once
// The folder of the files exchanged with the CAD program and the macros that
// run in it (macro sources, answer files, request files, LISP files, key-in
// tails). It is private to the user: a subfolder "exchange" of the CAD link's
// folder, both directories (not links) owned by the user with no access for
// group or others, so another user can neither read an answer nor plant one.
#include <string>

namespace velmora {

// The CAD link's per-user folder: $XDG_RUNTIME_DIR/velmora-cad, else
// /tmp/velmora-cad-<uid> (not checked, no trailing separator).
std::string LinkFolderPath();

// <LinkFolderPath>/exchange/ (not checked, with the trailing separator).
std::string ExchangeFolderPath();

// Why `folder` may not hold private files (missing, not a directory, a link,
// another owner, open to group or others); empty when it may.
std::string CheckPrivateFolder(const std::string& folder);

// Creates the link folder and the exchange folder with mode 0700 when missing
// and checks both. The exchange folder with its trailing separator, or empty
// (and the reason in `error`) when it may not be used.
std::string ExchangeFolder(std::string* error = nullptr);

// The full path of `name` in the exchange folder; empty when the folder may
// not be used.
std::string ExchangeFilePath(const std::string& name);

// A name for a new file in the exchange folder, never handed out twice in one
// run (the name part of MakeTempFileName), full path without extension; empty
// when the folder may not be used.
std::string MakeExchangeFileName();

}  // namespace velmora
