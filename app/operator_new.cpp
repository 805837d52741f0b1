// The program's operator new and delete: linked into the program's exes
// (CMakeLists.txt, PROGRAM_SOURCES) and into the benchmark, which runs the
// program's refresh in its own process, never into the core library that the
// in-process test exe links. With MSYS2's GoogleTest DLL that test exe takes
// the C++ runtime as a DLL too, whose own new and delete this replacement
// would not reach, so blocks could be made by one allocator and freed by the
// other; there, every new and delete is the runtime's.
#include <cstddef>

#include "app/allocator.h"

// Objects made with new come from the same heap, so a failure is reported
// the same way, and the product needs none of the runtime's throwing new.
void* operator new(std::size_t bytes)
{
    return AllocateBlock(bytes);
}

void* operator new[](std::size_t bytes)
{
    return AllocateBlock(bytes);
}

void operator delete(void* block) noexcept
{
    ReleaseBlock(block);
}

void operator delete[](void* block) noexcept
{
    ReleaseBlock(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    ReleaseBlock(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    ReleaseBlock(block);
}
