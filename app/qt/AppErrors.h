#pragma once

#include <QString>

#include <stdexcept>

// A text file that cannot be opened, created or written. It carries its message as
// text, since it names a path.
class EFileError : public std::runtime_error {
public:
    explicit EFileError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }

private:
    QString message_;
};

// The message of the exception being handled, for the error box: the file error's text,
// "Out of memory" for a failed allocation, what() of any other standard exception (8-bit
// text, shown through the text area's code page) and an empty text for anything else.
// Call it only inside a catch block.
QString CurrentExceptionMessage() noexcept;
