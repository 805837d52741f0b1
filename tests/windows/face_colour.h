// The 3-D face colour as the window shows it: which parts of the program's
// window must show it, read from the screen, and a guard that changes the
// system's colour for one test and puts it back. Shared by the suite that
// builds the window in its own process and the one that starts the program.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/windows/screen.h"

namespace facecolour {

// Sets COLOR_BTNFACE for as long as it lives and restores the colour it
// found, also when the test fails half-way: a changed colour stays with the
// desktop (under Wine it is even kept in the prefix for every later run) and
// would be seen by every test after this one.
class FaceColourGuard {
public:
    explicit FaceColourGuard(COLORREF colour);
    ~FaceColourGuard();
    FaceColourGuard(const FaceColourGuard&) = delete;
    FaceColourGuard& operator=(const FaceColourGuard&) = delete;

    // Sets another colour; the destructor still restores the first one found.
    bool Set(COLORREF colour);
    COLORREF Original() const { return m_original; }

private:
    COLORREF m_original;
};

// Sets the 3-D face colour and the colour of text on it together, as a
// colour scheme does, for as long as it lives, and restores both colours it
// found (noted like the face colour's guard, for a case killed half-way).
class SchemeGuard {
public:
    SchemeGuard();
    ~SchemeGuard();
    SchemeGuard(const SchemeGuard&) = delete;
    SchemeGuard& operator=(const SchemeGuard&) = delete;

    // One change of both, so that the window hears of it once.
    bool Set(COLORREF face, COLORREF text);

private:
    COLORREF m_face;
    COLORREF m_text;
};

// What a guard changed on the desktop, noted in a file beside the test exe
// (desktop-settings-to-restore.txt) before the change and forgotten once
// the guard has put it back. A case killed by its time-out cannot run its
// guard's destructor: CTest's cleanup fixture (the case
// DesktopSettings.PutBackWhatAKilledCaseChanged, tests/test_properties.cmake)
// restores what the file still holds, after the last case. On Windows the
// face colour and the work area would otherwise stay changed until
// sign-out, under Wine in the prefix.
// The first value noted for a setting is kept: it is the one found before
// any case changed it.
void NoteBeforeChange(const std::string& setting, const RECT& value);
void NoteBeforeChange(const std::string& setting, COLORREF value);
void ForgetNoted(const std::string& setting);
// Puts back every setting the file holds and removes it. Says what it put
// back in *done; false when a setting could not be put back.
bool RestoreNoted(std::string* done);

// Face colours for a test, each far from `avoid` and from the other, and
// saturated: text drawn on them in black blends into colours that can never
// be a grey face colour, so a pixel of the old colour means an old
// background, not an anti-aliased letter.
std::vector<COLORREF> ColoursOtherThan(COLORREF avoid);

// Everything wrong with how the window shows the face colour `face`, read
// from `shot` (which covers the window): the window's background around the
// group boxes, the background of every label that has the face colour
// (all but the load label, which is black), and the interior of both group
// boxes. Pixels of `old` anywhere there are a part that did not follow.
// Empty when all is right.
std::string Problems(HWND window, const systest::Screenshot& shot, COLORREF face, COLORREF old);

std::string Hex(COLORREF colour);

}  // namespace facecolour
