#include "jobs/MapProfileOptionsMetadata.h"

#include "engine/options/OptionRecords.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstring>

namespace {

void AppendOption(QString& options, const QString& line)
{
    if (!options.isEmpty() && !options.endsWith(QLatin1Char('\n')))
        options += QLatin1Char('\n');
    options += line;
}

// The container the engine will write, as it chooses it: the format named,
// else the one the file name suggests.
bool WritesMp3(const TOutputOptions& output)
{
    const QByteArray format = output.FileFormat.toUtf8();
    const QByteArray name = output.FileName.toUtf8();
    const AVOutputFormat* container =
        av_guess_format(format.isEmpty() ? nullptr : format.constData(), name.constData(), nullptr);
    return container && std::strcmp(container->name, "mp3") == 0;
}

} // namespace

void ApplyLibraryTags(TOutputOptions& output)
{
    AppendOption(output.ExtOptions, QStringLiteral("map_meta_data=0:0"));
    if (WritesMp3(output)) {
        AppendOption(output.ExtOptions, QStringLiteral("id3v2_version=3"));
        AppendOption(output.ExtOptions, QStringLiteral("write_id3v1=1"));
    }
}
