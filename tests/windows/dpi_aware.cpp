// Linked into the in-process test exe (memstatus_win_tests): before main, the
// test process tells the system that it places and reads in physical pixels
// (system DPI aware). Undeclared, on a display scaled to 125 % or 150 % it
// would be handed logical coordinates while reading the physical screen, and
// the in-process screen tests would compare the wrong pixels. Declared, the
// program's windows that it builds are not stretched either, so what it
// reads is what it drew.
//
// The out-of-process test exe stays DPI-unaware like the program (whose
// manifest says nothing about DPI; tests/static/pe_check.py holds it to
// that): it sees the coordinates the program sees, and its harness tells a
// scaled display from an unscaled one by that (DisplayScaleProblem), where
// the cases that compare the program's pixels skip with the reason.
//
// Bound by name: SetProcessDPIAware is Vista's. Under Wine, and at 100 %,
// it changes nothing.
#include <windows.h>

namespace {

struct DpiAware {
    DpiAware()
    {
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        if (!user32)
            return;
        using SetAware = BOOL(WINAPI*)();
        auto set_aware = reinterpret_cast<SetAware>(
            reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")));
        if (set_aware)
            set_aware();
    }
};

const DpiAware dpi_aware;

}  // namespace
