#include "source_table/picture_folder.h"

#include "platform/error/error.h"

#include <QList>

namespace zephrane {

QString folderPrefix(const QString& chosenPath) {
    return chosenPath.left(chosenPath.lastIndexOf(u'/') + 1);
}

QString picturePath(const QString& prefix, const QString& pictureName) {
    bool leavesFolder = pictureName.startsWith(u'/');
    for (QStringView part : QStringView(pictureName).split(u'/'))
        leavesFolder = leavesFolder || part == u"..";
    if (leavesFolder) {
        throw Error(QStringLiteral("The picture name \"%1\" leads outside the picture folder")
                        .arg(pictureName));
    }
    return prefix + pictureName;
}

}  // namespace zephrane
