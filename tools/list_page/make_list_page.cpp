// Makes a page in the markup of the published full emoji list, for the benchmarks and for
// timing by hand: make_list_page FILE [--rows N] [--first N] [--older] [--noise]

#include "list_page.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    zephrane::testing::ListPageLayout layout;
    QString path;
    bool understood = true;
    for (qsizetype at = 1; at < arguments.size(); ++at) {
        const QString& argument = arguments[at];
        if (argument == u"--rows")
            layout.rows = arguments.value(++at).toInt();
        else if (argument == u"--first")
            layout.first = arguments.value(++at).toInt();
        else if (argument == u"--older")
            layout.older = true;
        else if (argument == u"--noise")
            layout.noisePictures = true;
        else if (argument.startsWith(u'-') || !path.isEmpty())
            understood = false;  // "--help" once became a page of that name
        else
            path = argument;
    }
    QFile file(path);
    if (!understood || path.isEmpty() || layout.rows <= 0 || !file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr,
                     "usage: make_list_page FILE [--rows N] [--first N] [--older] "
                     "[--noise]\n");
        return 2;
    }
    zephrane::testing::writeListPage(file, layout);
    return file.flush() ? 0 : 1;
}
