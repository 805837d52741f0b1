# Native Linux build of the code that needs no Windows, for its unit tests.
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
