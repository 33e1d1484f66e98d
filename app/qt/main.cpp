#include "AppErrors.h"
#include "MainFrm.h"
#include "QtDialogs.h"
#include "platform/Heap.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    SetUpHeap();
    std::unique_ptr<QApplication> application;
    std::unique_ptr<TQtDialogProvider> dialogs;
    try {
        application = std::make_unique<QApplication>(argc, argv);
        // The display name follows the name; set on its own it would be appended to every caption.
        QApplication::setApplicationName(kApplicationTitle);
        KeepNoToolkitSettings();

        dialogs = std::make_unique<TQtDialogProvider>();
        const ScopedMessageBoxHook boxes(QtMessageBoxHook());
        TMainForm mainForm(*dialogs);
        // velkor FILE: the file is opened once the window is up and painted, as a dropped file is.
        if (const QStringList arguments = QCoreApplication::arguments(); arguments.size() > 1)
            mainForm.OpenGivenFileWhenShown(arguments.at(1));
        mainForm.show();
        QApplication::exec();
    } catch (...) {
        const QString message = CurrentExceptionMessage();
        try {
            if (application && dialogs)
                dialogs->ShowException(message, nullptr);
            else
                std::fprintf(stderr, "%s: %s\n", "Velkor", message.toLocal8Bit().constData());
        } catch (...) {
        }
    }
    return 0;
}
