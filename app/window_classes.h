// The window classes the program registers. The tests find the program's
// windows by these names, so they are written here once for both.
#pragma once

namespace window_class {
constexpr char kMainWindow[] = "MemStatusWindow";
constexpr char kLabel[] = "MemStatusLabel";
constexpr char kCanvas[] = "MemStatusCanvas";
constexpr char kTimer[] = "MemStatusTimer";
}  // namespace window_class
