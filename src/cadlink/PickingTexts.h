#pragma once
// The texts the picking and view operations send to the CAD program: the LISP
// pick routines ZM_GET_POINT2, ZM_GET_RECT and ZM_GET_ELEM, the MicroStation
// BASIC macros (point, fence, element, zoom, extents) and the zoom commands and
// key-ins. Every prompt and path goes in through LispString or BasicString, so
// a quote, a backslash or a Polish letter cannot end a string early.
//
// Coordinates passed in here are the CAD program's own x and y.
#include <QString>
#include <QStringList>

namespace velmora::cadlink {

enum class LispPickRoutine { Point, Rectangle, Element };

// "ZM_GET_POINT2", "ZM_GET_RECT", "ZM_GET_ELEM".
QString LispRoutineName(LispPickRoutine routine);

// What RunLisp sends: the two setq lines (zm_msg = a line feed and the prompt,
// zmfp = the answer file) and, unless the routine is loaded already, the error
// handler and the routine's definition; lines joined with carriage returns.
QString LispPickText(LispPickRoutine routine, const QString& prompt, const QString& answerPath,
                     bool routineLoaded);

// The lines that define a routine: the error handler, then the routine.
QStringList LispPickDefinition(LispPickRoutine routine);

// The command typed to start a routine: for nanoCAD LSP{CR}E{CR}C:<name>{CR},
// otherwise the cancel prefix and <name>{CR}; the element routine is typed as
// <name>{CR} alone.
QString LispPickCommand(LispPickRoutine routine, const QString& cancelPrefix, bool nanoCad);

// A prompt as MicroStation shows it: carriage returns and double quotes become spaces.
QString MicroStationPrompt(const QString& prompt);

// BASIC macros (MicroStation); the prompt is taken as given (clean it first).
QStringList PointMacro(const QString& prompt, const QString& coordinatePath,
                       const QString& statusPath);
QStringList FenceMacro(const QString& prompt, const QString& coordinatePath,
                       const QString& endMarkerPath);
QStringList ElementMacro(const QString& prompt, const QString& coordinatePath,
                         const QString& endMarkerPath);
QStringList ZoomMacro(const QString& prompt, const QString& view, double cadX, double cadY);
QStringList ExtentsMacro(const QString& coordinatePath);

// Key-ins and commands; points with 6 decimals (zoom to a point) or 4 (zoom
// to a window), always with ".".
QString PanViewKeyin(const QString& view, double cadX, double cadY, double z);
QString WindowAreaKeyin(double cadX1, double cadY1, double cadX2, double cadY2);
// {PREFIX}_Zoom _c x,y,z{CR}{CR}{PREFIX}; nanoCAD zooms to a window of one point.
QString ZoomCenterCommand(const QString& cancelPrefix, bool nanoCad, double cadX, double cadY,
                          double z);
// {PREFIX}_Zoom _w x1,y1,0 x2,y2,0 {CR}{CR}; the prefix that follows is sent on its own.
QString ZoomWindowCommand(const QString& cancelPrefix, double cadX1, double cadY1, double cadX2,
                          double cadY2);

}  // namespace velmora::cadlink
