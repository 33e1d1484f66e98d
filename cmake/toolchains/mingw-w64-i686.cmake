# Cross build for 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686).
# The -posix compilers carry std::thread and std::mutex; everything is linked
# statically, so the executables need no runtime DLLs beside them.
set(VELKOR_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
