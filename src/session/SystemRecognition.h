#pragma once
// "Rozpoznaj układ": the source system guessed from one sample point of the
// user's data, the first enabled catalogue entry whose extent holds it
// (Xmin < X < Xmax and Ymin < Y < Ymax; the earlier entry wins where extents
// overlap). It only names a system; it never transforms anything.
#include <filesystem>
#include <optional>
#include <string>

#include "files/PlanePoint.h"

namespace velmora {

class Catalogue;

inline constexpr const char* kNotRecognisedText = "Nie rozpoznano układu współrzędnych.";

// The sample point of a file: a DXF file (extension ".DXF" once upper-cased)
// gives the first point of its ENTITIES section, any other file the first
// coordinate pair of the first line that holds one. Text files are read with
// no extent window (any pair with decimal marks), so the sample does not
// depend on what was prepared before. Nothing when the file has none.
std::optional<PlanePoint> SamplePointFromFile(const std::filesystem::path& path);

enum class RecognitionOutcome {
  NoSample,       // no point could be taken: nothing to say
  NotRecognised,  // no enabled entry holds the point: kNotRecognisedText
  NotListed,      // the entry found is one the pickers do not list (fewer than 7 fields)
  Recognised,
};

struct SystemRecognition {
  RecognitionOutcome outcome = RecognitionOutcome::NoSample;
  PlanePoint sample;       // valid unless NoSample
  std::string systemName;  // the entry found (Recognised, NotListed)
};

// The catalogue entry that holds `sample`.
SystemRecognition RecognizeSystemAt(Catalogue& catalogue, const PlanePoint& sample);
// The catalogue entry that holds the sample point of `file`.
SystemRecognition RecognizeSystemFromFile(Catalogue& catalogue, const std::filesystem::path& file);

}  // namespace velmora
