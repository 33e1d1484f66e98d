#include "AppErrors.h"
#include "Heap.h"
#include "MainFrm.h"
#include "QtDialogs.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    cli::SetUpHeap();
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
        mainForm.show();
        // velkor FILE: the file is opened once the window is up, as a dropped file is.
        if (const QStringList arguments = QCoreApplication::arguments(); arguments.size() > 1) {
            const QString path = arguments.at(1);
            QTimer::singleShot(0, &mainForm, [&mainForm, path] { mainForm.OpenGivenFile(path); });
        }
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
