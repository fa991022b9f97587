#pragma once
// The C interface of a point-database access library (libvistrelpnt.so):
// three functions looked up by name, C calling convention, 8-bit texts.
// Shared by the program, which calls them, and the library the project ships.

extern "C" {

// Called once per point, in file order: number, code, X, Y, height.
typedef void (*VistrelPointCallback)(const char* number, const char* code, double x, double y,
                                     double h);

// Writes a zero-terminated open-dialog filter ("description|pattern|...")
// of at most `size` bytes, terminator included.
typedef void (*GetFormatsFunction)(char* buffer, int size);

// How text databases are read: two flags, the field separator and the field
// order ("NXYHK": number, X, Y, height, code).
typedef void (*ImportTxtSetupFunction)(int flag1, int flag2, const char* separator,
                                       const char* fieldOrder);

// Reads the database file and calls `callback` for every point before it
// returns. 0 when the file was read; any other value when it could not be.
typedef int (*LoadVistrelPntBaseFunction)(VistrelPointCallback callback, const char* fileName);

}

namespace velmora {

inline constexpr const char* kGetFormatsName = "GetFormats";
inline constexpr const char* kImportTxtSetupName = "ImportTxtSetup";
inline constexpr const char* kLoadVistrelPntBaseName = "LoadVistrelPntBase";

// The size of the buffer handed to GetFormats.
inline constexpr int kFormatsBufferSize = 1000;

// What is passed to ImportTxtSetup before every load.
inline constexpr int kImportTxtFlag1 = 1;
inline constexpr int kImportTxtFlag2 = 1;
inline constexpr const char* kImportTxtSeparator = " ";
inline constexpr const char* kImportTxtFieldOrder = "NXYHK";

}  // namespace velmora
