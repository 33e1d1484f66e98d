#pragma once

// The errors a window command may end with, and the text of the box that shows them.

#include <stdexcept>
#include <string>

// A text file that cannot be opened, created, read or written. Its message names the
// path and says why, in UTF-8.
class EFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of the error box for the exception being handled: the file error's message,
// "Out of memory" for a failed allocation, what() of any other standard exception and an
// empty text for anything else. UTF-8 (paths are UTF-8 text on every system the windows
// run on; every other message is ASCII). Call it only inside a catch block.
std::string CurrentExceptionText() noexcept;
