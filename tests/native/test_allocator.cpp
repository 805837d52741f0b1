// The allocator for native tests: the C heap, with a count of live blocks so
// that a test can see a text that was never released, and a record of the
// calls so that a test can see their order.
#include <cstdlib>
#include <vector>

#include "app/allocator.h"
#include "tests/native/test_support.h"

namespace {
int g_outstanding = 0;
std::vector<long> g_calls;
}  // namespace

std::vector<long>& RecordedHeapCalls()
{
    return g_calls;
}

void* AllocateBlock(std::size_t bytes)
{
    void* block = std::malloc(bytes ? bytes : 1);
    if (!block)
        std::abort();
    ++g_outstanding;
    g_calls.push_back(static_cast<long>(bytes));
    return block;
}

void ReleaseBlock(void* block)
{
    if (!block)
        return;
    --g_outstanding;
    g_calls.push_back(-1);
    std::free(block);
}

int OutstandingBlocks()
{
    return g_outstanding;
}
