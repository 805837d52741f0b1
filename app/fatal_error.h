// The program's only way of reporting an error: every error is fatal.
#pragma once

// Holds events back for good, shows the error box with the message, releases
// what the program holds and ends the process with exit code -1.
[[noreturn]] void ReportFatalError(const char* message);
