/*
 * Runs the external ffprobe program on a file and returns its JSON report as an object. A failure
 * to start, to finish, to exit with code 0, or to print a JSON object becomes a std::runtime_error
 * that names the path.
 */
#include "FfprobeFacts.h"

#include <QJsonDocument>
#include <QProcess>
#include <stdexcept>

QJsonObject FfprobeFacts(const QString& path)
{
    // CLARVIX_FFPROBE chooses the program when it is set and not empty; otherwise the name ffprobe
    // is looked up like any command.
    QString program = QString::fromLocal8Bit(qgetenv("CLARVIX_FFPROBE"));
    if (program.isEmpty())
        program = QStringLiteral("ffprobe");
    QProcess process;
    // "file:" keeps names with ":" or a leading "-" from being read as a protocol or an option.
    process.start(program, {"-v", "error", "-show_format", "-show_streams", "-show_programs",
                            "-show_chapters", "-of", "json", "file:" + path});
    // A timeout in either wait, 30 s to start or 120 s to finish, throws.
    if (!process.waitForStarted(30000) || !process.waitForFinished(120000))
        throw std::runtime_error("ffprobe did not run on " + path.toStdString());
    // A crash or a non-zero exit puts ffprobe's standard error into the message; -v error keeps
    // that output to errors.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("ffprobe cannot read " + path.toStdString() + ": " +
                                 process.readAllStandardError().toStdString());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(process.readAllStandardOutput(), &error);
    // Output that parses but is an array or a scalar is refused as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("ffprobe output unreadable for " + path.toStdString());
    return document.object();
}
