#include "AppErrors.h"
#include "MainFrm.h"
#include "QtDialogs.h"
#include "WindowStart.h"
#include "platform/Heap.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Writes the text whole to the stream; false when it could not.
bool Print(std::FILE* stream, const std::string& text)
{
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    SetUpHeap();
    // --help and --version are answered before any display is looked for, so they work
    // where no window could open. Qt's own options (-platform, -style, ...) are taken out of
    // the line only once the application is made, so the rest waits until then.
    {
        const TWindowStart start =
            ReadWindowArguments(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
        if (start.kind == TWindowStart::TKind::Help) return Print(stdout, WindowHelp()) ? 0 : 1;
        if (start.kind == TWindowStart::TKind::Version) return Print(stdout, WindowVersion()) ? 0 : 1;
    }
    std::unique_ptr<QApplication> application;
    std::unique_ptr<TQtDialogProvider> dialogs;
    try {
        application = std::make_unique<QApplication>(argc, argv);
        // The display name follows the name; set on its own it would be appended to every caption.
        QApplication::setApplicationName(kApplicationTitle);
        KeepNoToolkitSettings();

        std::vector<std::string> arguments;
        const QStringList given = QCoreApplication::arguments();
        for (qsizetype i = 1; i < given.size(); ++i) arguments.push_back(given.at(i).toStdString());
        const TWindowStart start = ReadWindowArguments(arguments);
        if (start.kind == TWindowStart::TKind::Usage) {
            Print(stderr, WindowUsage(start.error));
            return kWindowUsageExit;
        }

        dialogs = std::make_unique<TQtDialogProvider>();
        const ScopedMessageBoxHook boxes(QtMessageBoxHook());
        TMainForm mainForm(*dialogs);
        // velkor FILE: the file is opened once the window is up and painted, as a dropped file is.
        if (start.file) mainForm.OpenGivenFileWhenShown(QString::fromStdString(*start.file));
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
