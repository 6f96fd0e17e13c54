/*
 * Makes and caches the media fixtures the tests read, keyed by TTestMedia. Each id has a row of
 * expected facts and a recipe, and both tables are indexed by the id's numeric value.
 * TestMediaPath resolves an id to a file in a folder named by a hash of all recipes. On first use
 * it produces the file by running ffmpeg or by copying, whole or cut short, another fixture's
 * bytes. CachedTestFile does the producing for both fixtures and GeneratedClip's clips: it
 * serialises threads with a recursive mutex and processes with a lock file, then writes a hidden
 * ".part" file and renames it into place. Each failure throws std::runtime_error.
 */
#include "TestMedia.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <mutex>
#include <stdexcept>

namespace {

// How a fixture is made: by ffmpeg, or from another fixture's bytes.
enum class TRecipeKind { Generate, CopyOf, TruncatedOf };

// One fixture's recipe. Generate uses only Arguments. CopyOf and TruncatedOf copy Base's bytes,
// and TruncatedOf keeps only the first Bytes of them.
struct TRecipe
{
    // Must equal the recipe's index in Recipes(), because RecipeOf looks a recipe up by the id's
    // numeric value and checks nothing else.
    TTestMedia Id;
    TRecipeKind Kind;
    QStringList Arguments; // ffmpeg inputs and output options, without the output file
    TTestMedia Base;       // for CopyOf and TruncatedOf
    qint64 Bytes;          // for TruncatedOf
};

// Format names are compared as the full comma-joined list, so the mp4 rows expect this whole
// string.
const QString MovFormat = QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2");

// Rows must stay in TTestMedia order, because TestMediaFacts indexes by the enum's value. In
// numeric columns, -1 stands where a value does not apply, such as width and height for audio-only
// files; the truncated file's row is -1 throughout.
const std::vector<TTestMediaFacts>& FactsTable()
{
    // clang-format off
    static const std::vector<TTestMediaFacts> table = {
        //  id                          name                file                                   format          ok   str v  a  prg vi ai  w    h    fpsN   fpsD  rate   ch  audio         video         secs
        {TTestMedia::VideoAudioMp4,  "video_audio_mp4",  "video_audio.mp4",                      MovFormat,       true, 2, 1, 1, 0, 0, 1,  320, 240, 25,    1,    48000, 2,  "aac",        "h264",       2.0},
        {TTestMedia::Clip25Fps,      "clip_25fps",       "clip_25fps.avi",                       "avi",           true, 2, 1, 1, 0, 0, 1,  176, 144, 25,    1,    44100, 1,  "mp3float",   "mpeg4",      2.0},
        {TTestMedia::Clip2997Fps,    "clip_29_97fps",    "clip_29.97fps.mp4",                    MovFormat,       true, 2, 1, 1, 0, 0, 1,  320, 180, 30000, 1001, 44100, 2,  "aac",        "h264",       2.0},
        {TTestMedia::AudioMp3,       "audio_mp3",        "audio.mp3",                            "mp3",           true, 1, 0, 1, 0, -1, 0, -1,  -1,  -1,    -1,   44100, 2,  "mp3float",   "",           2.0},
        {TTestMedia::AudioWav,       "audio_wav",        "audio.wav",                            "wav",           true, 1, 0, 1, 0, -1, 0, -1,  -1,  -1,    -1,   22050, 1,  "pcm_s16le",  "",           2.0},
        {TTestMedia::VideoOnly,      "video_only",       "video_only.mkv",                       "matroska,webm", true, 1, 1, 0, 0, 0, -1, 160, 120, 25,    1,    -1,    -1, "",           "mpeg4",      2.0},
        {TTestMedia::OddSize,        "odd_size",         "odd_size.avi",                         "avi",           true, 1, 1, 0, 0, 0, -1, 175, 97,  25,    1,    -1,    -1, "",           "mpeg4",      1.0},
        {TTestMedia::Tagged,         "tagged",           "tagged.mp3",                           "mp3",           true, 1, 0, 1, 0, -1, 0, -1,  -1,  -1,    -1,   44100, 2,  "mp3float",   "",           2.0},
        {TTestMedia::MultiProgramTs, "multi_program_ts", "programs.ts",                          "mpegts",        true, 3, 1, 2, 2, 0, 1,  160, 120, 25,    1,    48000, 1,  "mp2",        "mpeg2video", 2.0},
        {TTestMedia::Truncated,      "truncated",        "truncated.mp4",                        MovFormat,       false, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, "",            "",           0.0},
        {TTestMedia::NonAsciiName,   "non_ascii_name",   QString::fromUtf8("vidéo ünïcödé 日本語.mp4"), MovFormat, true, 2, 1, 1, 0, 0, 1,  320, 240, 25,    1,    48000, 2,  "aac",        "h264",       2.0},
        {TTestMedia::ColonName,      "colon_name",       "clip:colon name.avi",                  "avi",           true, 2, 1, 1, 0, 0, 1,  176, 144, 25,    1,    44100, 1,  "mp3float",   "mpeg4",      2.0},
    };
    // clang-format on
    return table;
}

// Each call adds one more input, so inputs are numbered by call order. The "-map 0:v -map 1:a"
// below picks the first call's video and the second call's audio.
QStringList Lavfi(const QString& graph)
{
    return {"-f", "lavfi", "-i", graph};
}

// Without the container's and encoders' version tags, so the tags a test sees
// are only the ones its fixture sets on purpose.
const QStringList NoVersionTags = {"-map_metadata", "-1",        "-fflags",  "+bitexact",
                                   "-flags:v",      "+bitexact", "-flags:a", "+bitexact"};

// Built once on first call from a lambda, so the table is fixed for the process. The push order
// must match TTestMedia, as RecipeOf indexes it by the enum's value.
const std::vector<TRecipe>& Recipes()
{
    static const std::vector<TRecipe> recipes = [] {
        // yuv420p forces 4:2:0 output, which the facts table's h264 rows are checked against.
        const QStringList x264 = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
        // A fixed quantiser rather than a bitrate keeps the output size independent of the
        // content.
        const QStringList mpeg4 = {"-c:v", "mpeg4", "-q:v", "5"};
        std::vector<TRecipe> r;
        // Adds the bitexact flags from NoVersionTags before "-f", so the output carries no encoder
        // version tags.
        r.push_back({TTestMedia::VideoAudioMp4,
                     TRecipeKind::Generate,
                     Lavfi("testsrc2=size=320x240:rate=25:duration=2") +
                         Lavfi("sine=frequency=1000:sample_rate=48000:duration=2") +
                         QStringList{"-map", "0:v", "-map", "1:a"} + x264 +
                         QStringList{"-c:a", "aac", "-b:a", "64k", "-ac", "2"} + NoVersionTags +
                         QStringList{"-f", "mp4"},
                     {},
                     0});
        r.push_back({TTestMedia::Clip25Fps,
                     TRecipeKind::Generate,
                     Lavfi("testsrc2=size=176x144:rate=25:duration=2") +
                         Lavfi("sine=frequency=440:sample_rate=44100:duration=2") +
                         QStringList{"-map", "0:v", "-map", "1:a"} + mpeg4 +
                         QStringList{"-c:a", "libmp3lame", "-b:a", "64k", "-ac", "1"} + NoVersionTags +
                         QStringList{"-f", "avi"},
                     {},
                     0});
        r.push_back({TTestMedia::Clip2997Fps,
                     TRecipeKind::Generate,
                     Lavfi("testsrc2=size=320x180:rate=30000/1001:duration=2") +
                         Lavfi("sine=frequency=660:sample_rate=44100:duration=2") +
                         QStringList{"-map", "0:v", "-map", "1:a"} + x264 +
                         QStringList{"-c:a", "aac", "-b:a", "64k", "-ac", "2"} + NoVersionTags +
                         QStringList{"-f", "mp4"},
                     {},
                     0});
        r.push_back({TTestMedia::AudioMp3,
                     TRecipeKind::Generate,
                     Lavfi("sine=frequency=440:sample_rate=44100:duration=2") +
                         QStringList{"-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k"} + NoVersionTags +
                         QStringList{"-f", "mp3"},
                     {},
                     0});
        r.push_back({TTestMedia::AudioWav,
                     TRecipeKind::Generate,
                     Lavfi("sine=frequency=440:sample_rate=22050:duration=2") +
                         QStringList{"-ac", "1", "-c:a", "pcm_s16le"} + NoVersionTags +
                         QStringList{"-f", "wav"},
                     {},
                     0});
        r.push_back({TTestMedia::VideoOnly,
                     TRecipeKind::Generate,
                     Lavfi("testsrc2=size=160x120:rate=25:duration=2") + mpeg4 + NoVersionTags +
                         QStringList{"-f", "matroska"},
                     {},
                     0});
        // testsrc, not testsrc2: the latter rounds odd sizes down to even ones.
        r.push_back({TTestMedia::OddSize,
                     TRecipeKind::Generate,
                     Lavfi("testsrc=size=175x97:rate=25:duration=1") + mpeg4 + NoVersionTags +
                         QStringList{"-f", "avi"},
                     {},
                     0});
        r.push_back({TTestMedia::Tagged,
                     TRecipeKind::Generate,
                     Lavfi("sine=frequency=440:sample_rate=44100:duration=2") +
                         QStringList{"-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k"} + NoVersionTags +
                         QStringList{"-metadata", "title=Clarvix Title",
                                     "-metadata", "artist=Clarvix Artist",
                                     "-metadata", "author=Clarvix Author",
                                     "-metadata", "album=Clarvix Album",
                                     "-metadata", "genre=Test Tone",
                                     "-metadata", "comment=Generated",
                                     "-metadata", "copyright=(c) Nobody",
                                     "-metadata", "date=2010",
                                     "-metadata", "track=3",
                                     "-f",        "mp3"},
                     {},
                     0});
        // Three lavfi inputs map to output streams 0 (video), 1 (48 kHz audio) and 2 (44.1 kHz
        // audio). Each "-program" then groups the video with one of the audio streams, which gives
        // the facts row's 3 streams and 2 programs.
        r.push_back({TTestMedia::MultiProgramTs,
                     TRecipeKind::Generate,
                     Lavfi("testsrc2=size=160x120:rate=25:duration=2") +
                         Lavfi("sine=frequency=440:sample_rate=48000:duration=2") +
                         Lavfi("sine=frequency=880:sample_rate=44100:duration=2") +
                         QStringList{"-map", "0:v", "-map", "1:a", "-map", "2:a", "-c:v", "mpeg2video",
                                     "-c:a", "mp2"} +
                         NoVersionTags +
                         QStringList{"-program", "title=First:program_num=1:st=0:st=1", "-program",
                                     "title=Second:program_num=2:st=0:st=2", "-f", "mpegts"},
                     {},
                     0});
        // Keeps only the first 4096 bytes of VideoAudioMp4, which is why its facts row expects
        // opening to fail.
        r.push_back({TTestMedia::Truncated, TRecipeKind::TruncatedOf, {}, TTestMedia::VideoAudioMp4, 4096});
        // Same bytes as the base; only the file name differs, so a failure here points at name
        // handling.
        r.push_back({TTestMedia::NonAsciiName, TRecipeKind::CopyOf, {}, TTestMedia::VideoAudioMp4, 0});
        r.push_back({TTestMedia::ColonName, TRecipeKind::CopyOf, {}, TTestMedia::Clip25Fps, 0});
        return r;
    }();
    return recipes;
}

// Throws std::out_of_range from at() if the id is beyond the table.
const TRecipe& RecipeOf(TTestMedia id)
{
    return Recipes().at(static_cast<size_t>(id));
}

// Identifies the whole recipe table, so that changed recipes get a fresh folder.
QString RecipeHash()
{
    // Every field of every recipe is fed in, so editing any argument, base or byte count moves all
    // fixtures to a new folder.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const TRecipe& r : Recipes()) {
        hash.addData(TestMediaFacts(r.Id).FileName.toUtf8());
        hash.addData(QByteArray::number(static_cast<int>(r.Kind)));
        // The unit separator keeps differently split arguments apart: {"ab","c"} hashes as
        // "ab\x1fc" and {"a","bc"} as "a\x1fbc".
        hash.addData(r.Arguments.join('\x1f').toUtf8());
        hash.addData(QByteArray::number(static_cast<int>(r.Base)) + ":" + QByteArray::number(r.Bytes));
    }
    // Keeps 12 hex digits, the first 48 bits of the SHA-1, as the folder name.
    return QString::fromLatin1(hash.result().toHex().left(12));
}

} // namespace

// <build>/test-media when the executable lives in <build>/bin, else beside it.
QString TestMediaCacheRoot()
{
    // An environment override wins outright and is used as given, with no "bin" stripping and no
    // subfolder added.
    const QByteArray overridden = qgetenv("CLARVIX_TEST_MEDIA_DIR");
    if (!overridden.isEmpty())
        return QString::fromLocal8Bit(overridden);
    // canonicalFilePath() returns an empty string where /proc/self/exe does not exist, so the
    // fallback is the current directory.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    QDir exeDir = exe.isEmpty() ? QDir::current() : QFileInfo(exe).dir();
    if (exeDir.dirName() == QLatin1String("bin"))
        exeDir.cdUp();
    return exeDir.filePath(QStringLiteral("test-media"));
}

// Runs one ffmpeg command that writes to output. It throws if ffmpeg cannot start, runs past five
// minutes, or exits abnormally or non-zero.
void MakeWithFfmpeg(const QStringList& arguments, const QString& output, const QString& name)
{
    QString program = QString::fromLocal8Bit(qgetenv("CLARVIX_FFMPEG"));
    if (program.isEmpty())
        program = QStringLiteral("ffmpeg");
    QProcess process;
    process.setProgram(program);
    // "-y" lets ffmpeg write over a leftover part file. "-loglevel error" keeps stderr down to
    // errors, which the failure message below quotes in full.
    process.setArguments(QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + arguments +
                         QStringList{output});
    process.start();
    if (!process.waitForStarted(30000))
        throw std::runtime_error("test media " + name.toStdString() + ": cannot start " +
                                 program.toStdString() + ": " + process.errorString().toStdString());
    if (!process.waitForFinished(300000)) {
        // Waiting again after kill() lets the process exit before the exception is thrown.
        process.kill();
        process.waitForFinished();
        throw std::runtime_error("test media " + name.toStdString() + ": ffmpeg did not finish");
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("test media " + name.toStdString() +
                                 ": ffmpeg failed: " + process.readAllStandardError().toStdString());
}

namespace {

// Copies source's bytes to target, all of them when bytes is negative. in.read(bytes) returns
// fewer bytes if the source is shorter, so truncating a 3000-byte file to 4096 copies all 3000.
void CopyPrefix(const QString& source, const QString& target, qint64 bytes, const QString& name)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("test media " + name.toStdString() + ": cannot copy " +
                                 source.toStdString());
    const QByteArray data = bytes < 0 ? in.readAll() : in.read(bytes);
    // A short write or failed flush is an error. Otherwise an incomplete copy would be renamed
    // into the cache as if it were whole.
    if (out.write(data) != data.size() || !out.flush())
        throw std::runtime_error("test media " + name.toStdString() + ": cannot write " +
                                 target.toStdString());
}

// Writes the fixture to part, never to its final name. CachedTestFile renames part only after this
// returns without throwing.
void MakeFixture(const TRecipe& recipe, const QString& part, const QString& name)
{
    switch (recipe.Kind) {
    case TRecipeKind::Generate:
        MakeWithFfmpeg(recipe.Arguments, part, name);
        break;
    case TRecipeKind::CopyOf:
        // TestMediaPath makes the base first if it is missing. This runs inside CachedTestFile's
        // lock, so the recursive mutex lets the same thread lock it again.
        CopyPrefix(TestMediaPath(recipe.Base), part, -1, name);
        break;
    case TRecipeKind::TruncatedOf:
        CopyPrefix(TestMediaPath(recipe.Base), part, recipe.Bytes, name);
        break;
    }
}

// Recursive: a derived fixture makes its base while holding it.
std::recursive_mutex& TestMediaGenerationMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace

// Returns the path of fileName in folderPath, calling make once to produce it if absent. name
// labels the lock file, the part file and any error.
QString CachedTestFile(const QString& folderPath, const QString& fileName, const QString& name,
                       const std::function<void(const QString& part)>& make)
{
    std::lock_guard<std::recursive_mutex> guard(TestMediaGenerationMutex());
    const QDir folder(folderPath);
    if (!QDir().mkpath(folderPath))
        throw std::runtime_error("test media: cannot create " + folderPath.toStdString());
    const QString target = folder.filePath(fileName);
    // Fast path with no file lock: a file under the final name is always complete, since it only
    // ever arrives by rename.
    if (QFileInfo::exists(target))
        return target;

    // Another test process may be making the same file: wait for it, then look again.
    QLockFile lock(folder.filePath(name + QStringLiteral(".lock")));
    lock.setStaleLockTime(0); // only a dead holder makes the lock stale, never a slow encode
    if (!lock.lock())
        throw std::runtime_error("test media " + name.toStdString() + ": cannot lock the cache");
    // Checked again under the lock, because a process that held the lock may have finished the
    // file while this one waited.
    if (QFileInfo::exists(target))
        return target;

    // The leading dot hides the partial file from directory listings. The remove() below discards
    // a leftover from an interrupted earlier run.
    const QString part = folder.filePath(QStringLiteral(".") + name + QStringLiteral(".part"));
    QFile::remove(part);
    try {
        make(part);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    // rename() replaces atomically: readers see no file or the whole file.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(part);
        throw std::runtime_error("test media " + name.toStdString() + ": cannot rename into place");
    }
    return target;
}

const std::vector<TTestMediaFacts>& AllTestMedia()
{
    return FactsTable();
}

const TTestMediaFacts& TestMediaFacts(TTestMedia id)
{
    return FactsTable().at(static_cast<size_t>(id));
}

// The path is computed once per process, but mkpath runs on every call, so a folder deleted
// mid-run is recreated.
QString TestMediaFolder()
{
    static const QString folder = QDir(TestMediaCacheRoot()).filePath(RecipeHash());
    if (!QDir().mkpath(folder))
        throw std::runtime_error("test media: cannot create " + folder.toStdString());
    return folder;
}

// Holding the mutex across the whole call makes concurrent threads asking for the same id produce
// it once.
QString TestMediaPath(TTestMedia id)
{
    std::lock_guard<std::recursive_mutex> guard(TestMediaGenerationMutex());
    const TTestMediaFacts& facts = TestMediaFacts(id);
    const TRecipe& recipe = RecipeOf(id);
    // The base first: the cache's file locks are taken one at a time.
    if (recipe.Kind != TRecipeKind::Generate &&
        !QFileInfo::exists(QDir(TestMediaFolder()).filePath(facts.FileName)))
        TestMediaPath(recipe.Base);
    return CachedTestFile(TestMediaFolder(), facts.FileName, facts.Name,
                          [&](const QString& part) { MakeFixture(recipe, part, facts.Name); });
}

QString CopyTestMedia(TTestMedia id, const QString& targetPath)
{
    const QString source = TestMediaPath(id);
    // QFile::copy does not overwrite an existing file, so any previous copy is removed first.
    QFile::remove(targetPath);
    if (!QFile::copy(source, targetPath))
        throw std::runtime_error("cannot copy test media to " + targetPath.toStdString());
    return targetPath;
}

// Makes an H.264 mp4 from a lavfi source, with an optional 440 Hz tone, and caches it under a name
// built from the arguments.
QString GeneratedClip(const QString& generator, QSize size, int seconds, bool withSound)
{
    QString stem = generator;
    // Every run of non-alphanumerics becomes one underscore, e.g. "color=c=gray" gives the stem
    // "color_c_gray".
    stem.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    const QString name = QStringLiteral("generated_%1_%2x%3_%4s%5.mp4")
                             .arg(stem)
                             .arg(size.width())
                             .arg(size.height())
                             .arg(seconds)
                             .arg(withSound ? QStringLiteral("_sound") : QString());
    // The name doubles as the lock name. Calls with equal arguments share one file, and so do
    // generators whose sanitised stems coincide.
    return CachedTestFile(TestMediaFolder(), name, name, [&](const QString& part) {
        // "testsrc2" takes its options after "=", "color=c=gray" after ":".
        const QChar optionsStart = generator.contains(QLatin1Char('=')) ? QLatin1Char(':') : QLatin1Char('=');
        QStringList arguments{"-f", "lavfi", "-i",
                              generator + optionsStart +
                                  QStringLiteral("size=%1x%2:rate=25").arg(size.width()).arg(size.height())};
        if (withSound)
            arguments << "-f" << "lavfi" << "-i" << "sine=frequency=440:sample_rate=44100";
        // "-g 5" puts a key frame every 5 frames, i.e. every 0.2 s at rate 25.
        arguments << "-t" << QString::number(seconds) << "-c:v" << "libx264" << "-preset" << "ultrafast" << "-g"
                  << "5" << "-pix_fmt" << "yuv420p";
        arguments << (withSound ? QStringList{"-c:a", "aac"} : QStringList{"-an"}) << "-f" << "mp4";
        MakeWithFfmpeg(arguments, part, name);
    });
}
