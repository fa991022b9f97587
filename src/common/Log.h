#pragma once
// The optional debug log: on when the settings file holds "DEBUG"/"log" = 1.
// Its path is the settings file's path with ".log" for ".ini". Each entry is
// one line "date time text" written and closed at once; errors are swallowed.
#include <string>

namespace velmora {

// At process start: decides whether logging is on, fixes the log path and,
// when on, writes the header line (new file only: `applicationTitle` and
// "  logfile"), a separator entry and the start entry with the program's path.
void StartLog(const std::string& applicationTitle);

// Appends one entry when logging is on; never fails.
void WriteLog(const std::string& text);

bool LogEnabled();
// The log's path (empty before StartLog).
std::string LogFilePath();

// Turns logging off again (tests, and after shutdown).
void StopLog();

// The date and time text of a log entry and of temporary file names:
// "YYYY-MM-DD hh:mm:ss" in local time.
std::string LogTimestamp();

}  // namespace velmora
