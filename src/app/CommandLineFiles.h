#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The files named on the program's command line (a file manager's "Open
// With" passes them through the desktop entry's %F) as the addresses a drop
// on the file list carries, so that both add files the same way. An argument
// starting with "file:" is such an address already; any other is a path,
// a relative one taken from `workingFolder`. Empty arguments name nothing.
// `arguments` leaves out the program's own name.
QList<QUrl> CommandLineFileUrls(const QStringList& arguments, const QString& workingFolder);
