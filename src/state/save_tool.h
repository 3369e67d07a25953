// The save file on the command line: `quietroom --print-save FILE` shows what a save holds, and
// `quietroom --write-save JSONFILE OUT` packs a hand-written JSON text into a save file (for trying
// out odd records without playing to them). The command line in src/app calls these and exits
// with what they return.
#pragma once

#include <iosfwd>
#include <string>

namespace qr {

// Decodes the save file at `path` and prints its JSON text and a newline to `out`. Returns 0; or
// 1 with one line on `err` when the file cannot be read or decoded, or its text is not a JSON
// object (the text is still printed then, since it decoded).
int PrintSaveFile(const std::string& path, std::ostream& out, std::ostream& err);

// Reads the JSON text at `jsonPath`, checks that it is one JSON object, and writes it (without
// the whitespace around it) as a save file at `outPath`, durably. Returns 0; or 1 with one line on
// `err` when the text cannot be read, is not a JSON object, or the save file cannot be written.
int WriteSaveFile(const std::string& jsonPath, const std::string& outPath, std::ostream& err);

}  // namespace qr
