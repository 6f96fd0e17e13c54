/*
 * Remakes crash-reproducing inputs from generated fixtures. The table names each finding's base
 * fixture and its byte patches. FuzzFindingBytes reads the base and applies the patches in order,
 * and WriteFuzzFinding saves the result. Patches must keep their length, so every other offset in
 * the file stays where it was.
 */
#include "FuzzFindings.h"

#include <QFile>
#include <stdexcept>

const std::vector<TFuzzFindingFacts>& AllFuzzFindings()
{
    // clang-format off
    static const std::vector<TFuzzFindingFacts> table = {
        // The demuxer keeps the picture size but knows no codec and no pixel
        // format; a scaler set up from that aborted the process.
        {TFuzzFinding::UnknownVideoCodecTag, "unknown_video_codec_tag", TTestMedia::VideoAudioMp4,
         {{"stsd", "avc1", "zzzz"}}, true, false},
    };
    // clang-format on
    return table;
}

QByteArray FuzzFindingBytes(const TFuzzFindingFacts& finding)
{
    QFile file(TestMediaPath(finding.Base));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("fuzz finding " + finding.Name.toStdString() + ": cannot read its base");
    QByteArray bytes = file.readAll();
    for (const TBytePatch& patch : finding.Patches) {
        // The search for From starts at the first occurrence of the anchor, so an earlier From is
        // skipped; in the one entry, the first "avc1" after the first "stsd" becomes "zzzz".
        const qsizetype anchor = bytes.indexOf(patch.Anchor);
        const qsizetype at = anchor < 0 ? -1 : bytes.indexOf(patch.From, anchor);
        // A missing anchor, a missing From or a length mismatch throws instead of producing bytes
        // that differ from the finding.
        if (at < 0 || patch.From.size() != patch.To.size())
            throw std::runtime_error("fuzz finding " + finding.Name.toStdString() + ": no " +
                                     patch.From.toStdString() + " after " + patch.Anchor.toStdString());
        // Replacing exactly To.size() bytes at the match leaves the file's size unchanged.
        bytes.replace(at, patch.To.size(), patch.To);
    }
    return bytes;
}

QString WriteFuzzFinding(const TFuzzFindingFacts& finding, const QString& targetPath)
{
    const QByteArray bytes = FuzzFindingBytes(finding);
    QFile file(targetPath);
    // A short write throws too, so the returned path always holds the finding's full bytes.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("fuzz finding " + finding.Name.toStdString() + ": cannot write " +
                                 targetPath.toStdString());
    return targetPath;
}
