#include "app/ui/ProgramIcon.h"

#include <QDirIterator>

QIcon ProgramIcon()
{
    // The build puts one PNG per size into the resources, laid out as the
    // icon theme is (<size>x<size>/apps/); the icon picks the nearest size.
    QIcon icon;
    QDirIterator pictures(QStringLiteral(":/icons/hicolor"), {QStringLiteral("quenvoipodclarvix.png")},
                          QDir::Files, QDirIterator::Subdirectories);
    while (pictures.hasNext())
        icon.addFile(pictures.next());
    return icon;
}
