#include <QApplication>
#include <QLabel>

#include "VelkorVersion.h"

// Placeholder until the main window lands.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velkor");
    QLabel label("Velkor " VELKOR_VERSION_CAPTION);
    label.show();
    return app.exec();
}
