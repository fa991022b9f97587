#pragma once
// MicroStation writes every change to the design file as it is made. The
// simulator keeps its drawing as a DXF file that is written whole, so element
// rewrites over the object model are written at once when the last write is
// long enough ago, else as soon as that interval has passed: a file on disk
// never lags far behind, and a walk over a large drawing does not spend its
// time rewriting the file.
#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>

namespace cadsim {

class CadSession;

class DesignWrites {
 public:
  explicit DesignWrites(CadSession& session);
  ~DesignWrites();
  DesignWrites(const DesignWrites&) = delete;
  DesignWrites& operator=(const DesignWrites&) = delete;

  // An element of the active design was rewritten.
  void Changed();
  // Writes what is still waiting (MicroStation leaving the design, saving it).
  void Flush();
  // Processor time spent writing design files so far, of every thread (for
  // benchmarks that tell the simulated program's work from the link's).
  static std::int64_t WritingNanoseconds();

 private:
  void WriteNow();

  CadSession& session_;
  QTimer timer_;
  QElapsedTimer sinceWrite_;
  qint64 intervalMs_;
};

}  // namespace cadsim
