#include "gui/file_dialogs.h"
#include "gui/main_window.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The dialogs' last folders are kept between runs under these names.
    QApplication::setOrganizationName(QStringLiteral("Zephrane"));
    QApplication::setApplicationName(QStringLiteral("zephrane"));
    zephrane::QtFileDialogBackend dialogs;
    zephrane::MainWindow window(dialogs);
    window.show();
    return application.exec();
}
