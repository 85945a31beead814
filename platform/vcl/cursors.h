// Mouse pointers: the standard shapes under their numbers (negative, 0 = the control's default) and
// the program's own shapes, registered under positive numbers at start. A control shows the pointer
// set on it; the screen pointer, while it is not crDefault, overrides every control (busy pointers).
// GUI thread only.
#pragma once

#include <cstdint>

class QCursor;
class TControl;

using TCursor = int16_t;

constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHandPoint = -21;

// The numbers of the program's own shapes (the label designer and the map windows pick them by
// number); the main program registers them at start.
constexpr TCursor crNeuRect = 1;
constexpr TCursor crNeuKreis = 2;
constexpr TCursor crNeuEllipse = 3;
constexpr TCursor crNeuRound = 4;
constexpr TCursor crNeuRombus = 5;
constexpr TCursor crNeuSpule = 6;
constexpr TCursor crZoomMinus = 7;
constexpr TCursor crZoomPlus = 8;
constexpr TCursor crNeuText = 9;
constexpr TCursor crNeuLinie = 10;
constexpr TCursor crKreuz = 11;
constexpr TCursor crKreuz2 = 12;
constexpr TCursor crNeuBild = 13;
constexpr TCursor crNeuPolyLinie = 14;
constexpr TCursor crNeuTextRund = 15;
constexpr TCursor crFnCursorZoom = 16;
constexpr TCursor crFnCursorZoomRec = 17;

// Registers an own shape under a positive number; an earlier one under that number is replaced.
void RegisterCursor(TCursor index, const QCursor& cursor);
bool CursorRegistered(TCursor index);
// The numbers registered so far, in the order of their registration.
int RegisteredCursorCount();
TCursor RegisteredCursorAt(int position);
// Forgets the own shapes (tests).
void ClearRegisteredCursors();
// The shape of a number: a standard one, a registered one, or the arrow for an unknown number.
QCursor CursorShape(TCursor index);

// The pointer over a control; crDefault gives it back its natural one.
void SetControlCursor(TControl& control, TCursor cursor);
TCursor ControlCursor(const TControl& control);

// The screen pointer over every window of the program; crDefault ends the override.
void SetScreenCursor(TCursor cursor);
TCursor ScreenCursor();
