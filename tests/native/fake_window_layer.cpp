// A window layer without windows: it records what the display code writes.
#include "app/window_layer.h"
#include "tests/native/test_support.h"

std::vector<TextWrite>& RecordedTextWrites()
{
    static std::vector<TextWrite> writes;
    return writes;
}

void WriteTextProperty(uint32_t windowId, uint32_t controlId, int number, const char* text)
{
    RecordedTextWrites().push_back({windowId, controlId, number, text});
}
