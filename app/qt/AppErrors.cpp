#include "AppErrors.h"

#include "TextArea.h"

#include <exception>
#include <new>

QString CurrentExceptionMessage() noexcept
{
    try {
        try {
            throw;
        } catch (const EFileError& error) {
            return error.Message();
        } catch (const std::bad_alloc&) {
            return QStringLiteral("Out of memory");
        } catch (const std::exception& error) {
            return TextFromBytes(error.what());
        } catch (...) {
            return {};
        }
    } catch (...) {
        // Building the message itself failed (memory is short): show the box without one.
        return {};
    }
}
