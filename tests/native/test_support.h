// What the native tests put in place of the Windows half of the program.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Blocks handed out by the test allocator and not yet released.
int OutstandingBlocks();

// The test allocator's requests and releases, in order: a request as its
// size in bytes, a release as -1.
std::vector<long>& RecordedHeapCalls();

// Every text property written through the window layer, in order.
struct TextWrite {
    uint32_t windowId;
    uint32_t controlId;
    int number;
    std::string text;
};
std::vector<TextWrite>& RecordedTextWrites();
