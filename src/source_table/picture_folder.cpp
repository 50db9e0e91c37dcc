#include "source_table/picture_folder.h"

#include "platform/error/error.h"

namespace zephrane {

QString folderPrefix(const QString& chosenPath) {
    return chosenPath.left(chosenPath.lastIndexOf(u'/') + 1);
}

QString picturePath(const QString& prefix, const QString& pictureName) {
    bool leavesFolder = pictureName.startsWith(u'/');
    for (qsizetype start = 0; !leavesFolder && start <= pictureName.size();) {
        qsizetype end = pictureName.indexOf(u'/', start);
        if (end < 0) end = pictureName.size();
        leavesFolder = QStringView(pictureName).sliced(start, end - start) == u"..";
        start = end + 1;
    }
    if (leavesFolder) {
        throw Error(QStringLiteral("The picture name \"%1\" leads outside the picture folder")
                        .arg(pictureName));
    }
    return prefix + pictureName;
}

}  // namespace zephrane
