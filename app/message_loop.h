// The message loop of the user-interface thread.
#pragma once

// Runs until WM_QUIT; returns the exit code the quit message carries.
int RunMessageLoop();
