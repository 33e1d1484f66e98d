#include "WindowErrors.h"

#include <exception>
#include <new>

std::string CurrentExceptionText() noexcept
{
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            return "Out of memory";
        } catch (const std::exception& error) {
            return error.what();
        } catch (...) {
            return {};
        }
    } catch (...) {
        // Building the text itself failed (memory is short): the box goes without one.
        return {};
    }
}
