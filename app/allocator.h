// Every block the program uses comes from here. A request that cannot be met
// does not return: it ends the program through the fatal-error report.
#pragma once
#include <cstddef>

void* AllocateBlock(std::size_t bytes);
// Releasing a null pointer does nothing.
void ReleaseBlock(void* block);
