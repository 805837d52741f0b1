// The allocator for native tests: the C heap, with a count of live blocks so
// that a test can see a text that was never released.
#include <cstdlib>

#include "app/allocator.h"
#include "tests/native/test_support.h"

namespace {
int g_outstanding = 0;
} // namespace

void* AllocateBlock(std::size_t bytes)
{
    void* block = std::malloc(bytes ? bytes : 1);
    if (!block)
        std::abort();
    ++g_outstanding;
    return block;
}

void ReleaseBlock(void* block)
{
    if (!block)
        return;
    --g_outstanding;
    std::free(block);
}

int OutstandingBlocks()
{
    return g_outstanding;
}
