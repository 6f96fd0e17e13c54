/*
 * Turns a profile's format keyword into output settings. A DVD, VCD or SVCD keyword such as
 * "pal-dvd" sets the target type, the TV norm and the aspect ratio. Any other keyword from a short
 * container list is stored as the output's file format. Both functions compare keywords in lower
 * case, and they leave the record untouched for a keyword they do not know.
 */
#include "jobs/MapProfileOptionsTargets.h"

#include "engine/options/OptionRecords.h"

#include <QStringList>

namespace {

enum TargetType { TargetVcd = 1, TargetSvcd = 2, TargetDvd = 3 };
enum TargetNorm { NormPal = 1, NormNtsc = 2 };

struct TTargetKeyword
{
    const char* Keyword;
    int Type;
    int Norm;
    // Only the two DVD entries have a size; VCD and SVCD entries leave it null.
    const char* FullFrameSize; // the size that makes a DVD 16:9; null: always 4:3
};

const TTargetKeyword TargetKeywords[] = {
    {"ntsc-dvd", TargetDvd, NormNtsc, "720x480"}, {"pal-dvd", TargetDvd, NormPal, "720x576"},
    {"ntsc-vcd", TargetVcd, NormNtsc, nullptr},   {"pal-vcd", TargetVcd, NormPal, nullptr},
    {"ntsc-svcd", TargetSvcd, NormNtsc, nullptr}, {"pal-svcd", TargetSvcd, NormPal, nullptr},
};

const QStringList ContainerKeywords = {"ipod", "3gp", "3g2", "avi",    "psp",
                                       "mov",  "vcd", "flv", "mpegts", "vob"};

} // namespace

void ApplyTargetKeyword(const QString& format, const QString& videoSize, TOutputOptions& output)
{
    const QString keyword = format.toLower();
    for (const TTargetKeyword& target : TargetKeywords) {
        if (keyword != QLatin1String(target.Keyword))
            continue;
        output.TargetType = target.Type;
        output.TargetNorm = target.Norm;
        // The picture is 16:9 only when the video size matches exactly: "pal-dvd" with "720x576"
        // gives 16:9, while "pal-dvd" with "352x288" or any VCD gives 4:3.
        const bool wide = target.FullFrameSize && videoSize == QLatin1String(target.FullFrameSize);
        output.AspectRatio = wide ? QStringLiteral("16:9") : QStringLiteral("4:3");
        return;
    }
}

void ApplyContainerKeyword(const QString& format, TOutputOptions& output)
{
    // The match ignores case, but the format is stored as the caller spelled it.
    if (ContainerKeywords.contains(format.toLower()))
        output.FileFormat = format;
}
