// An access library with one fault, chosen when it is built:
//   FAULT_MISSING_LOAD  exports no LoadVistrelPntBase;
//   FAULT_NAN_POINTS    fills the whole formats buffer without a terminator and
//                       calls back with NaN coordinates, a NaN height, a number
//                       longer than any buffer and a code that is not UTF-8;
//   FAULT_SILENT        reads nothing and never calls back.
#include <cmath>
#include <cstring>
#include <string>

#include "pointdb/PointLibraryAbi.h"

extern "C" {

__attribute__((visibility("default"))) void GetFormats(char* buffer, int size) {
#ifdef FAULT_NAN_POINTS
  std::memset(buffer, 'a', static_cast<std::size_t>(size));
#else
  std::strncpy(buffer, "Test (*.tst)|*.tst", static_cast<std::size_t>(size));
#endif
}

__attribute__((visibility("default"))) void ImportTxtSetup(int, int, const char*, const char*) {}

#ifndef FAULT_MISSING_LOAD
__attribute__((visibility("default"))) int LoadVistrelPntBase(VistrelPointCallback callback,
                                                             const char*) {
#ifdef FAULT_NAN_POINTS
  const double nan = std::nan("");
  callback("1", "", nan, 2.0, 3.0);
  callback("2", "", 1.0, nan, 3.0);
  callback("3", "\xB3\xB9ka-dluga-nazwa", 10.0, 20.0, nan);
  const std::string longNumber(100000, '7');
  callback(longNumber.c_str(), nullptr, 30.0, 40.0, 5.0);
  callback(nullptr, "K", 50.0, 60.0, 7.0);
#else
  (void)callback;
#endif
  return 0;
}
#endif

}  // extern "C"
