/*
 * Builds the ordered candidate lists the link tries when it looks for a CAD program. These are
 * ProgIDs for AutoCAD-compatible programs and for the IntelliCAD family, a Corel ProgID matched
 * from a window title, and AutoCAD's DDE service names. Each list is built fresh on every call.
 * Its order is the order of trial, so fixed names come before the generated versioned ones.
 */
#include "cadlink/CadApplications.h"

#include "cadlink/Platforms.h"

namespace velmora::cadlink {

namespace {

// Both ranges are inclusive. Majors 15..25 give 33 versioned ProgIDs, three suffixes each, and
// releases 13..25 give 13 DDE services after the two fixed ones.
constexpr int kFirstAutoCadMajor = 15;
constexpr int kLastAutoCadMajor = 25;
constexpr int kFirstDdeRelease = 13;
constexpr int kLastDdeRelease = 25;

}  // namespace

std::vector<ProgIdCandidate> AutoCadProgIds() {
  std::vector<ProgIdCandidate> ids{{"AutoCad.Application", {}, 0}};
  for (const char* bricscad :
       {"BricscadApp.AcadApplication", "BricscadApp.AcadApplication.2",
        "BricscadApp.AcadApplication.2.6", "BricscadApp.AcadApplication.12.0",
        "BricscadApp.AcadApplication.13.0"})
    ids.push_back({bricscad, "Bricscad", 0});
  ids.push_back({"ZwCAD+.Application", "ZwCAD+", 0});
  for (int major = kFirstAutoCadMajor; major <= kLastAutoCadMajor; ++major) {
    ids.push_back({QStringLiteral("AutoCAD.Application.%1").arg(major), {}, 0});
    ids.push_back({QStringLiteral("AutoCAD.Application.%1.1").arg(major), {}, 0});
    ids.push_back({QStringLiteral("AutoCAD.Application.%1.2").arg(major), {}, 0});
  }
  return ids;
}

std::vector<ProgIdCandidate> IntelliCadFallbackProgIds() {
  return {{"ZWCAD.Application", {}, 0},
          {"ZwCAD+.Application", "ZwCAD+", kAutoCad},
          {"ZWCAD.Application.2017", "ZwCAD", 0},
          {"PCAD_AC_X.AcadApplication", "Ares", 0},
          {"Gcad.Application", {}, 0},
          {"Gcad.Application.13", {}, 0},
          {"Gcad.Application.15", {}, 0},
          {"GStarCAD.Application", {}, 0}};
}

QString CorelProgIdForTitle(const QString& title, bool plainOnly) {
  struct Row {
    const char* inTitle;
    const char* progId;
    bool plain;
  };
  // Rows are checked top to bottom and the first match wins, so the versioned rows must precede
  // the plain "CorelDRAW" row their titles also contain. For example, "CorelDRAW X4 ..." gives
  // ".Application.14", or the plain ProgID when plainOnly skips the versioned rows.
  static const Row kRows[] = {
      {"Corel DESIGNER", "CorelDESIGNER.Application", true},
      {"CorelDRAW X5", "CorelDRAW.Application.15", false},
      {"CorelDRAW X4", "CorelDRAW.Application.14", false},
      {"CorelDRAW X3", "CorelDRAW.Application.13", false},
      {"CorelDRAW 12", "CorelDRAW.Application.12", false},
      {"CorelDRAW", "CorelDRAW.Application", true},
  };
  for (const Row& row : kRows)
    if ((!plainOnly || row.plain) && title.contains(QLatin1String(row.inTitle)))
      return QString::fromLatin1(row.progId);
  return {};
}

QStringList AutoCadDdeServices() {
  QStringList services{"AutoCAD LT.DDE", "AutoCAD.DDE"};
  for (int release = kFirstDdeRelease; release <= kLastDdeRelease; ++release)
    services << QStringLiteral("AutoCAD.R%1.DDE").arg(release);
  return services;
}

}  // namespace velmora::cadlink
