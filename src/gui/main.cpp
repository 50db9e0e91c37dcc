#include "chart/chart_session.h"
#include "gui/file_dialogs.h"
#include "gui/main_window.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The dialogs' last folders are kept between runs under these names.
    QApplication::setOrganizationName(QStringLiteral("Zephrane"));
    QApplication::setApplicationName(QStringLiteral("zephrane"));
    zephrane::QtFileDialogBackend dialogs;
    // What the window works on outlives the window, whose controls show it to the last.
    zephrane::ChartSession session;
    zephrane::MainWindow window(session, dialogs);
    window.show();
    return application.exec();
}
