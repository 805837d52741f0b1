// The main window's controls as the tests expect them, one row each in the
// layout's list order, and the helpers that match the rows to the live
// windows of a running program, read from outside its process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/windows/window_probe.h"

namespace controls {

using probe::Place;

enum class Kind { Window, GroupBox, Label, Canvas, Timer };

// What a control's caption must be: fixed text, or the text a refresh writes.
enum class Text { Fixed, Figure, Load, None };

struct ControlRow {
  const char* name;  // for messages
  Kind kind;
  int parent;  // row index of the parent; kMain for the main window
  Place place;
  Text text;
  const wchar_t* caption;  // Text::Fixed only
  bool visible;
};

constexpr int kMain = -1;
constexpr int kCanvas = 14;        // 内存使用显示
constexpr int kUsageGroup = 15;    // 分组框
constexpr int kFiguresGroup = 16;  // 分组框1
constexpr int kRowCount = 17;

// The layout's list order, which is also the stacking order among the
// children of one parent, the topmost first.
extern const ControlRow kRows[kRowCount];

const wchar_t* ClassOf(Kind kind);

// Empty when the caption (code page 936 bytes) is right for the row: the
// fixed text, or a figure or load of the right shape.
std::string CaptionProblem(const ControlRow& row, const std::string& actual);

// The row whose class and place match a live child of the row's parent, or -1.
int IdentifyChild(HWND child, int parent_row);
// Handles of all rows, found parent by parent; nullptr for a row that is not
// where it belongs.
std::vector<HWND> ResolveRows(HWND window);

// Names of a parent's children, topmost first: as the list has them, and as
// the live window has them (an unknown child by its class and place).
std::vector<std::string> ExpectedChildren(int parent_row);
std::vector<std::string> ActualChildren(HWND parent_hwnd, int parent_row);

}  // namespace controls
