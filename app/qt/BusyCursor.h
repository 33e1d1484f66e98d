#pragma once

#include <QApplication>
#include <QCursor>

// The system's wait cursor over the program's windows while a command works; made at its
// start, gone at its end, whatever ends it.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// The normal arrow while a dialog or a box waits for the user in the middle of a command,
// where the wait cursor would say the program is busy; nothing changes outside a command.
class TArrowCursor {
public:
    TArrowCursor() : active_(QApplication::overrideCursor() != nullptr)
    {
        if (active_) QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~TArrowCursor()
    {
        if (active_) QApplication::restoreOverrideCursor();
    }
    TArrowCursor(const TArrowCursor&) = delete;
    TArrowCursor& operator=(const TArrowCursor&) = delete;

private:
    bool active_;
};
