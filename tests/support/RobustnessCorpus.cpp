/*
 * Makes the robustness corpus on demand. Each recipe either runs ffmpeg on its arguments or calls
 * a special maker, and its whole file is cached in a folder named by a hash of the recipes. From a
 * whole file, CorpusFile derives a truncated copy (the first half) or a corrupted copy (damaged by
 * a fixed pseudo-random sequence) and caches it separately. RobustnessCorpus requests every recipe
 * in each of the three variants, making whatever is not yet cached. The special makers work
 * through intermediate files written beside the part being made and remove them afterwards.
 */
#include "RobustnessCorpus.h"
#include "FileBytes.h"

#include "TestMedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace {

// How a recipe makes its whole file from the ffmpeg program's generators.
using TMaker = std::function<void(const QString& part, const QString& name)>;

// One corpus entry. Its name is also the cache label, and the two flags are copied into every
// TCorpusFile made from it.
struct TCorpusRecipe
{
    QString Name;
    QString Extension;
    bool HasVideo;
    bool HasAudio;
    QStringList Arguments; // ffmpeg arguments; the output file is added last
    TMaker Special;        // instead of Arguments
};

// Fills the lavfi source; for example, Picture("2x2") gives testsrc=size=2x2:rate=25:duration=1.
QStringList Picture(const QString& size, const QString& generator = QStringLiteral("testsrc"),
                    double seconds = 1)
{
    // testsrc keeps odd sizes; testsrc2 rounds them down to even ones.
    return {"-f", "lavfi", "-i",
            QStringLiteral("%1=size=%2:rate=25:duration=%3").arg(generator, size).arg(seconds)};
}

// A 440 Hz sine at the given sample rate, one second long unless told otherwise.
QStringList Tone(int rate, double seconds = 1)
{
    return {"-f", "lavfi", "-i",
            QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds)};
}

const QStringList X264 = {"-c:v", "libx264", "-preset", "ultrafast"};
// The generated helper in Recipes appends this to every generated recipe's arguments.
const QStringList Exact = {"-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact"};

// Every channel of the layout carries the tone.
QString SpreadTo(const QString& layout, int channels)
{
    // Feeds input channel 0 to each output channel; SpreadTo("5.1", 6) gives
    // pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0.
    QString pan = QStringLiteral("pan=%1").arg(layout);
    for (int c = 0; c < channels; ++c)
        pan += QStringLiteral("|c%1=c0").arg(c);
    return pan;
}

QString Sibling(const QString& part, const QString& suffix)
{
    // A scratch file name beside part; the maker that uses it removes it afterwards.
    return part + QStringLiteral(".") + suffix;
}

// MPEG-2 with one key frame every ten seconds, cut (on a transport packet
// boundary) a little after the first one: the next key frame comes later
// than the stream information search reads, so its picture size and pixel
// format stay unknown until decoding reaches it.
void MakeCutBeforeKeyFrame(const QString& part, const QString& name)
{
    // A GOP of 250 frames at 25 fps puts key frames 10 s apart, and the huge scene-change
    // threshold keeps the encoder from adding others.
    const QString whole = Sibling(part, "whole.ts");
    MakeWithFfmpeg(Picture("176x144", "testsrc2", 14) + Tone(48000, 14) +
                       QStringList{"-map", "0:v", "-map", "1:a", "-c:v", "mpeg2video", "-g", "250",
                                   "-sc_threshold", "1000000000", "-b:v", "200k", "-c:a", "mp2", "-b:a",
                                   "64k"} +
                       Exact + QStringList{"-f", "mpegts"},
                   whole, name);
    const QByteArray data = ReadFileBytes(whole);
    QFile::remove(whole);
    // Rounds a sixth of the size down to whole 188-byte transport packets and keeps everything
    // from there on, dropping the start of the stream. A 600000-byte file loses its first 99828
    // bytes, which is 531 packets.
    const qsizetype cut = data.size() / 6 / 188 * 188;
    WriteFileBytes(part, data.mid(cut));
}

// VP9 whose every packet the noise filter has turned into garbage, in an
// intact container that still names the picture size.
void MakeGarbageVp9(const QString& part, const QString& name)
{
    const QString clean = Sibling(part, "clean.webm");
    MakeWithFfmpeg(Picture("160x120", "testsrc2") + Tone(48000) +
                       QStringList{"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-b:v",
                                   "100k", "-c:a", "libopus"} +
                       Exact + QStringList{"-f", "webm"},
                   clean, name);
    // Remuxes without re-encoding while the noise filter damages only the video packets; the Opus
    // sound is copied untouched.
    MakeWithFfmpeg({"-i", clean, "-map", "0", "-c", "copy", "-bsf:v", "noise=amount=1", "-f", "webm"}, part,
                   name);
    QFile::remove(clean);
}

// Two transport streams one after the other: the picture goes from 160x120 to 320x240.
void MakeSizeChange(const QString& part, const QString& name)
{
    // Each piece is a complete one-second transport stream. -output_ts_offset i starts the second
    // piece's timestamps one second later, and the pieces' bytes are joined without remuxing.
    QByteArray joined;
    const QStringList sizes = {"160x120", "320x240"};
    for (int i = 0; i < sizes.size(); ++i) {
        const QString piece = Sibling(part, QStringLiteral("piece%1.ts").arg(i));
        MakeWithFfmpeg(
            Picture(sizes[i], "testsrc2") + Tone(44100) + X264 +
                QStringList{"-pix_fmt", "yuv420p", "-c:a", "mp2", "-output_ts_offset", QString::number(i)} +
                Exact + QStringList{"-f", "mpegts"},
            piece, name);
        joined += ReadFileBytes(piece);
        QFile::remove(piece);
    }
    WriteFileBytes(part, joined);
}

// The four 7-bit bytes ID3 writes sizes in.
QByteArray SyncSafe(int size)
{
    // The same 7-bit, most-significant-first grouping as ID3 sizes use: 300 gives 00 00 02 2C.
    QByteArray bytes;
    for (int shift : {21, 14, 7, 0})
        bytes += char((size >> shift) & 0x7f);
    return bytes;
}

// One ID3 tag as a timed metadata packet: a title frame.
QByteArray Id3Tag(int number)
{
    // For number 3, the title is 6 bytes (the encoding byte plus "Cue 3"), the frame is 16 and the
    // whole tag is 26; the tag's size field counts only the frame.
    const QByteArray title = QByteArray(1, '\x03') + "Cue " + QByteArray::number(number); // UTF-8
    const QByteArray frame = "TIT2" + SyncSafe(int(title.size())) + QByteArray(2, '\0') + title;
    return QByteArray("ID3\x04\x00\x00", 6) + SyncSafe(int(frame.size())) + frame;
}

// MP2 sound and a timed ID3 stream (a tag every quarter second) in a
// transport stream, as radio recordings and streaming segments carry them,
// whose program also declares an H.264 stream that never sends a packet (so
// nothing tells its picture). The ffmpeg program cannot make such a file, so
// the libraries do.
void MakeTimedId3(const QString& part, const QString& name)
{
    // A 2 s MP2 tone in a transport stream, read back below for its sound packets.
    const QString sound = Sibling(part, "sound.ts");
    MakeWithFfmpeg(Tone(48000, 2) + QStringList{"-c:a", "mp2", "-b:a", "64k"} + Exact +
                       QStringList{"-f", "mpegts"},
                   sound, name);
    const QByteArray soundName = QFile::encodeName(sound);
    const QByteArray partName = QFile::encodeName(part);
    // Removes the intermediate sound file before throwing; the guards below close whatever was
    // already opened.
    const auto fail = [&](const char* what) {
        QFile::remove(sound);
        throw std::runtime_error("corpus " + name.toStdString() + ": " + what);
    };

    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, soundName.constData(), nullptr, nullptr) < 0)
        fail("cannot open the sound");
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> inputGuard(
        input, [](AVFormatContext* c) { avformat_close_input(&c); });
    // The stream search fills in the codec parameters that are then copied to the output sound
    // stream.
    if (avformat_find_stream_info(input, nullptr) < 0 || input->nb_streams < 1)
        fail("no sound stream");

    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, "mpegts", partName.constData()) < 0)
        fail("cannot make the output");
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> outputGuard(output, [](AVFormatContext* c) {
        avio_closep(&c->pb);
        avformat_free_context(c);
    });
    // The stream order is video, sound, metadata; the video stream gets a codec but never a
    // packet.
    AVStream* silentVideo = avformat_new_stream(output, nullptr);
    AVStream* audio = avformat_new_stream(output, nullptr);
    AVStream* metadata = avformat_new_stream(output, nullptr);
    if (!silentVideo || !audio || !metadata ||
        avcodec_parameters_copy(audio->codecpar, input->streams[0]->codecpar) < 0)
        fail("cannot make the streams");
    silentVideo->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    silentVideo->codecpar->codec_id = AV_CODEC_ID_H264;
    silentVideo->time_base = AVRational{1, 90000};
    // Cleared so the mpegts muxer chooses its own tag instead of keeping the input's.
    audio->codecpar->codec_tag = 0;
    audio->time_base = input->streams[0]->time_base;
    metadata->codecpar->codec_type = AVMEDIA_TYPE_DATA;
    metadata->codecpar->codec_id = AV_CODEC_ID_TIMED_ID3;
    metadata->time_base = AVRational{1, 90000};
    if (avio_open(&output->pb, partName.constData(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(output, nullptr) < 0)
        fail("cannot write the header");

    AVPacket* packet = av_packet_alloc();
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packetGuard(packet,
                                                               [](AVPacket* p) { av_packet_free(&p); });
    int64_t nextTag = 0; // 90 kHz
    int tagNumber = 0;
    while (av_read_frame(input, packet) >= 0) {
        const int64_t at = av_rescale_q(packet->pts, input->streams[0]->time_base, AVRational{1, 90000});
        // Before each sound packet, every tag due at or before its time is written. For a packet
        // at 45000 ticks with nextTag at 0, tags 1, 2 and 3 go out at 0, 22500 and 45000, and
        // nextTag ends at 67500. A packet without a pts adds no tags.
        while (packet->pts != AV_NOPTS_VALUE && nextTag <= at) {
            const QByteArray tag = Id3Tag(++tagNumber);
            std::unique_ptr<AVPacket, void (*)(AVPacket*)> cue(av_packet_alloc(),
                                                               [](AVPacket* p) { av_packet_free(&p); });
            if (!cue || av_new_packet(cue.get(), int(tag.size())) < 0)
                fail("out of memory");
            memcpy(cue->data, tag.constData(), size_t(tag.size()));
            cue->stream_index = metadata->index;
            cue->pts = cue->dts = nextTag;
            if (av_interleaved_write_frame(output, cue.get()) < 0)
                fail("cannot write a tag");
            nextTag += 90000 / 4;
        }
        packet->stream_index = audio->index;
        // Uses the output stream's time base as it stands after avformat_write_header, which may
        // have replaced the one set above.
        av_packet_rescale_ts(packet, input->streams[0]->time_base, audio->time_base);
        // The interleaving write takes over the packet's contents and leaves it blank, so
        // av_read_frame can refill the same packet.
        if (av_interleaved_write_frame(output, packet) < 0)
            fail("cannot write the sound");
    }
    if (av_write_trailer(output) < 0)
        fail("cannot write the trailer");
    // On success only the intermediate sound is removed here; when the function returns, the
    // guards close the input, the output file and the packet.
    QFile::remove(sound);
}

const std::vector<TCorpusRecipe>& Recipes()
{
    static const std::vector<TCorpusRecipe> recipes = [] {
        std::vector<TCorpusRecipe> r;
        // Generated recipes always end with Exact; special ones carry no arguments, only their
        // maker.
        const auto generated = [&](const QString& name, const QString& extension, bool video, bool audio,
                                   const QStringList& arguments) {
            r.push_back({name, extension, video, audio, arguments + Exact, {}});
        };
        const auto special = [&](const QString& name, const QString& extension, bool video, bool audio,
                                 TMaker maker) {
            r.push_back({name, extension, video, audio, {}, std::move(maker)});
        };

        // Picture sizes whose rows are no multiple of the scaler's blocks.
        generated("h264_268x156", "mov", true, true,
                  Picture("268x156") + Tone(44100) + X264 +
                      QStringList{"-pix_fmt", "yuv420p", "-c:a", "aac", "-f", "mov"});
        generated("flv1_268x156", "flv", true, true,
                  Picture("268x156") + Tone(22050) +
                      QStringList{"-c:v", "flv", "-c:a", "libmp3lame", "-f", "flv"});
        generated("mpeg4_270x158", "avi", true, false,
                  Picture("270x158") + QStringList{"-c:v", "mpeg4", "-f", "avi"});
        generated("h264_2x2", "mp4", true, false,
                  Picture("2x2") + X264 + QStringList{"-pix_fmt", "yuv420p", "-f", "mp4"});
        generated("mpeg4_4098x2", "avi", true, false,
                  Picture("4098x2") + QStringList{"-c:v", "mpeg4", "-f", "avi"});

        // The pixel formats decoders give.
        const QString size = QStringLiteral("160x120");
        generated("h264_yuv420p", "mp4", true, true,
                  Picture(size, "testsrc2") + Tone(48000) + X264 +
                      QStringList{"-pix_fmt", "yuv420p", "-c:a", "aac", "-f", "mp4"});
        generated("mjpeg_yuvj422p", "avi", true, false,
                  Picture(size, "testsrc2") +
                      QStringList{"-c:v", "mjpeg", "-pix_fmt", "yuvj422p", "-f", "avi"});
        generated("h264_yuv444p", "mp4", true, false,
                  Picture(size, "testsrc2") + X264 + QStringList{"-pix_fmt", "yuv444p", "-f", "mp4"});
        generated("h264_yuv420p10", "mp4", true, false,
                  Picture(size, "testsrc2") + X264 + QStringList{"-pix_fmt", "yuv420p10le", "-f", "mp4"});
        generated("raw_nv12", "nut", true, false,
                  Picture(size, "testsrc2") +
                      QStringList{"-c:v", "rawvideo", "-pix_fmt", "nv12", "-f", "nut"});
        generated("ffv1_gray", "mkv", true, false,
                  Picture(size, "testsrc2") +
                      QStringList{"-c:v", "ffv1", "-pix_fmt", "gray", "-f", "matroska"});
        generated("png_rgb24", "mov", true, false,
                  Picture(size, "testsrc2") + QStringList{"-c:v", "png", "-pix_fmt", "rgb24", "-f", "mov"});
        generated("raw_pal8", "avi", true, false,
                  Picture(size, "testsrc2") +
                      QStringList{"-c:v", "rawvideo", "-pix_fmt", "pal8", "-f", "avi"});
        generated("ffv1_yuva420p", "mkv", true, false,
                  Picture(size, "testsrc2") +
                      QStringList{"-c:v", "ffv1", "-pix_fmt", "yuva420p", "-f", "matroska"});

        // Streams whose parameters are unknown, unusable or changing.
        special("mpeg2_cut_before_key_frame", "ts", true, true, MakeCutBeforeKeyFrame);
        special("vp9_garbage", "webm", true, true, MakeGarbageVp9);
        special("size_change", "ts", true, true, MakeSizeChange);
        // Marked as having no video, because its declared H.264 stream never carries a packet.
        special("timed_id3", "ts", false, true, MakeTimedId3);

        // Sound of unusual shapes.
        generated("pcm_u8_8000_mono", "wav", false, true,
                  Tone(8000) + QStringList{"-ac", "1", "-c:a", "pcm_u8", "-f", "wav"});
        generated("mp3_11025_mono", "mp3", false, true,
                  Tone(11025) + QStringList{"-ac", "1", "-c:a", "libmp3lame", "-f", "mp3"});
        generated("flac_96000_stereo", "mkv", false, true,
                  Tone(96000) + QStringList{"-ac", "2", "-c:a", "flac", "-f", "matroska"});
        generated("aac_6_channels", "m4a", false, true,
                  Tone(48000) + QStringList{"-af", SpreadTo("5.1", 6), "-c:a", "aac", "-f", "mp4"});
        generated("flac_8_channels", "flac", false, true,
                  Tone(48000) + QStringList{"-af", SpreadTo("7.1", 8), "-c:a", "flac", "-f", "flac"});
        return r;
    }();
    return recipes;
}

// A linear lookup by name; an unknown name throws.
const TCorpusRecipe& RecipeNamed(const QString& name)
{
    for (const TCorpusRecipe& recipe : Recipes())
        if (recipe.Name == name)
            return recipe;
    throw std::runtime_error("corpus: no recipe " + name.toStdString());
}

QString CorpusFolder()
{
    static const QString folder = [] {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        // The special makers add only their name and extension, since their arguments are empty.
        for (const TCorpusRecipe& r : Recipes())
            hash.addData((r.Name + r.Extension + r.Arguments.join('\x1f')).toUtf8());
        // The special makers and the damage below are versioned by hand.
        hash.addData("special-2 damage-1");
        // The folder is corpus- plus the first 12 hex digits of the SHA-1, under
        // TestMediaCacheRoot().
        return QDir(TestMediaCacheRoot())
            .filePath(QStringLiteral("corpus-") + QString::fromLatin1(hash.result().toHex().left(12)));
    }();
    return folder;
}

QString VariantSuffix(TCorpusVariant variant)
{
    switch (variant) {
    case TCorpusVariant::Whole:
        return {};
    case TCorpusVariant::Truncated:
        return QStringLiteral("truncated");
    case TCorpusVariant::Corrupted:
        return QStringLiteral("corrupted");
    }
    // Reached only by a value outside the enum's three.
    return {};
}

// Overwrites about one byte in 200 behind the first tenth of the file (so
// that most headers survive and the damage meets the decoders), the same
// way every time.
QByteArray Corrupted(QByteArray data)
{
    // A fixed xorshift generator, so every run damages the same bytes.
    quint32 state = 0x2545F491u;
    const auto next = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    // Starts at a tenth of the size but never before byte 512, then steps 100 to 299 bytes,
    // drawing two numbers per step (one for the byte, one for the step). A 10000-byte file is
    // damaged from byte 1000, a 3000-byte file from byte 512, and a file of 512 bytes or fewer
    // stays unchanged.
    for (qsizetype at = std::max<qsizetype>(512, data.size() / 10); at < data.size();
         at += 100 + next() % 200)
        data[at] = char(next() & 0xff);
    return data;
}

TCorpusFile Describe(const TCorpusRecipe& recipe, TCorpusVariant variant, const QString& path)
{
    return {recipe.Name, variant, path, recipe.HasVideo, recipe.HasAudio};
}

} // namespace

QString TCorpusFile::Label() const
{
    const QString suffix = VariantSuffix(Variant);
    // Whole files are labelled by name alone, the others as, for example, "vp9_garbage
    // (corrupted)".
    return suffix.isEmpty() ? Name : QStringLiteral("%1 (%2)").arg(Name, suffix);
}

TCorpusFile CorpusFile(const QString& name, TCorpusVariant variant)
{
    const TCorpusRecipe& recipe = RecipeNamed(name);
    const QString wholeName = recipe.Name + QStringLiteral(".") + recipe.Extension;
    // The whole file is made first, even when a damaged variant is asked for, because the damaged
    // copy is made from it.
    const QString whole = CachedTestFile(CorpusFolder(), wholeName, recipe.Name, [&](const QString& part) {
        if (recipe.Special)
            recipe.Special(part, recipe.Name);
        else
            MakeWithFfmpeg(recipe.Arguments, part, recipe.Name);
    });
    if (variant == TCorpusVariant::Whole)
        return Describe(recipe, variant, whole);

    const QString suffix = VariantSuffix(variant);
    // Each damaged variant has its own cache entry, for example size_change.truncated.ts, so it is
    // made only once.
    const QString damagedName = QStringLiteral("%1.%2.%3").arg(recipe.Name, suffix, recipe.Extension);
    const QString damaged = CachedTestFile(
        CorpusFolder(), damagedName, recipe.Name + QStringLiteral(".") + suffix, [&](const QString& part) {
            const QByteArray data = ReadFileBytes(whole);
            // The truncated copy keeps the first half, rounded down; the corrupted copy goes
            // through Corrupted.
            WriteFileBytes(part, variant == TCorpusVariant::Truncated ? data.left(data.size() / 2)
                                                                      : Corrupted(data));
        });
    return Describe(recipe, variant, damaged);
}

std::vector<TCorpusFile> RobustnessCorpus()
{
    std::vector<TCorpusFile> corpus;
    // In variant-major order: every whole file, then every truncated one, then every corrupted
    // one, three entries per recipe.
    for (TCorpusVariant variant :
         {TCorpusVariant::Whole, TCorpusVariant::Truncated, TCorpusVariant::Corrupted})
        for (const TCorpusRecipe& recipe : Recipes())
            corpus.push_back(CorpusFile(recipe.Name, variant));
    return corpus;
}
