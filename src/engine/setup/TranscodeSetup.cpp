// The set-up half of Transcode: stream records for every input and output
// stream, the choice of each output stream's source, copy or encoding
// set-up, the codecs opened, the input clocks, metadata, chapters and the
// headers. What the loop needs afterwards is all in the task's tables.

#include "engine/setup/TranscodeSetupSteps.h"

#include "media/CoverPicture.h"
#include "media/FFLogger.h"
#include "media/FFmpegException.h"
#include "media/MediaHelpers.h"

extern "C" {
#include <libavutil/time.h>
}

#include <climits>
#include <cmath>

namespace {

// The codec type an output stream will carry: the encoder context's when the stream has one, else
// the type already in the stream's parameters (as for a stream copy).
AVMediaType OutputType(const TOutputStream& ost)
{
    return ost.Encoder() ? ost.Encoder()->codec_type : ost.Stream->codecpar->codec_type;
}

// Prints the library's description of an output before an error is raised about it; av_dump_format
// takes a non-const context, hence the cast, and the final 1 marks the context as an output.
void DumpOutputFormat(const TCustomFFmpeg& task, int outputIndex)
{
    const AVFormatContext* output = task.Files.Output(outputIndex);
    av_dump_format(const_cast<AVFormatContext*>(output), outputIndex, output->url, 1);
}

// True when streamIndex is listed in a program with id programId; every program with that id is
// searched, not just the first.
bool InProgram(const AVFormatContext* input, int programId, int streamIndex)
{
    for (unsigned p = 0; p < input->nb_programs; ++p) {
        const AVProgram* program = input->programs[p];
        if (program->id != programId)
            continue;
        for (unsigned s = 0; s < program->nb_stream_indexes; ++s)
            if (static_cast<int>(program->stream_index[s]) == streamIndex)
                return true;
    }
    return false;
}

// 1. One record per input file and per input stream.
void CreateInputRecords(TCustomFFmpeg& task)
{
    TFileTables& files = task.Files;
    const bool rateEmulation = task.Opts().RateEmu;
    for (int f = 0; f < files.InputCount(); ++f) {
        TInputFile& file = files.InputFiles[f];
        AVFormatContext* input = file.Context.get();
        TInputFileRecord record;
        // IstIndex is the position of this file's first stream in the flat InputStreams table, so
        // stream s of file f sits at InputStreams[IstIndex + s]; MappedStream and
        // CreateOutputRecords rely on this.
        record.IstIndex = static_cast<int>(files.InputStreams.size());
        record.NbStreams = static_cast<int>(input->nb_streams);
        files.InputFileRecords.push_back(record);
        for (unsigned s = 0; s < input->nb_streams; ++s) {
            auto ist = std::make_unique<TInputStream>();
            ist->FileIndex = f;
            ist->Index = static_cast<int>(s);
            ist->Stream = input->streams[s];
            // file.Streams can be shorter than nb_streams when the demuxer added streams after
            // opening; moving the context out leaves the file's own entry empty, so the stream
            // record owns it from here.
            if (s < file.Streams.size()) {
                TInputStreamCodec& codec = file.Streams[s];
                ist->DecoderContext = std::move(codec.Context);
                ist->ForcedDecoder = codec.ForcedDecoder;
                ist->CodecTimeBase = codec.CodecTimeBase;
                ist->TicksPerFrame = codec.TicksPerFrame;
            }
            // A stream that appeared after the input was opened gets its decoder settings now.
            if (!ist->DecoderContext) {
                // The decoder may be null for an unknown codec id; the context is still allocated
                // from the stream parameters, and OpenDecoderOf reports the missing decoder later,
                // only if the stream is decoded.
                const AVCodec* decoder = avcodec_find_decoder(ist->Stream->codecpar->codec_id);
                ist->DecoderContext.reset(avcodec_alloc_context3(decoder));
                if (!ist->DecoderContext ||
                    avcodec_parameters_to_context(ist->DecoderContext.get(), ist->Stream->codecpar) < 0)
                    throw FFmpegException("avcodec_alloc_context3 failed");
                ist->DecoderContext->thread_count = task.Opts().ThreadCount;
                ist->CodecTimeBase = av_stream_get_codec_timebase(ist->Stream);
            }
            // Rate emulation measures each stream's progress from this wall-clock start, in
            // microseconds.
            if (rateEmulation)
                ist->Start = av_gettime_relative();
            files.InputStreams.push_back(std::move(ist));
        }
    }
}

// 2. Every output has streams; the maps name existing streams.
void CheckOutputsAndMaps(TCustomFFmpeg& task)
{
    const TFileTables& files = task.Files;
    const TOptionState& o = task.Opts();
    int outputStreams = 0;
    for (int i = 0; i < files.OutputCount(); ++i) {
        // An output with no streams is an error before any map is checked.
        const int count = static_cast<int>(files.Output(i)->nb_streams);
        if (count == 0) {
            DumpOutputFormat(task, i);
            throw FFmpegException(QString::asprintf("Output file #%d does not contain any stream", i));
        }
        outputStreams += count;
    }
    if (o.StreamMaps.empty())
        return;
    // Maps are one per output stream across all outputs, in order: outputs with 2 and 1 streams
    // need exactly 3 maps.
    if (static_cast<int>(o.StreamMaps.size()) != outputStreams)
        throw FFmpegException("Number of stream maps must match number of output streams");
    // A stream exists when its file index is within the inputs and its stream index is below that
    // file's NbStreams.
    const auto exists = [&](int file, int stream) {
        return file >= 0 && file < files.InputCount() && stream >= 0 &&
               stream < files.InputFileRecords[file].NbStreams;
    };
    for (const TStreamMap& map : o.StreamMaps) {
        if (!exists(map.FileIndex, map.StreamIndex))
            throw FFmpegException(
                QString::asprintf("Could not find input stream #%d.%d", map.FileIndex, map.StreamIndex));
        // The sync stream of each map is checked just like its source, since CreateOutputRecords
        // looks both up without bounds checks.
        if (!exists(map.SyncFileIndex, map.SyncStreamIndex))
            throw FFmpegException(
                QString::asprintf("Could not find sync stream #%d.%d", map.SyncFileIndex, map.SyncStreamIndex));
    }
}

// Precondition: file and stream passed CheckOutputsAndMaps; the flat index is IstIndex plus the
// stream's index within its file.
TInputStream* MappedStream(TFileTables& files, int file, int stream)
{
    return files.InputStreams[files.InputFileRecords[file].IstIndex + stream].get();
}

// The untaken input stream of the output stream's type the library saw most
// frames of (a program's streams only, when a program is chosen; the entry's
// own input in join mode); else, when neither applies, the last stream of
// that type even if taken. A cover is never the source of a stream: it
// reaches the output as its cover (CoverSetup.cpp).
int ChooseSource(TCustomFFmpeg& task, const TOutputStream& ost, AVMediaType type)
{
    const TFileTables& files = task.Files;
    const int programId = task.Opts().ProgramId;
    int chosen = -1;
    int64_t mostFrames = -1;
    for (int j = 0; j < static_cast<int>(files.InputStreams.size()); ++j) {
        const TInputStream& ist = *files.InputStreams[j];
        // Only streams whose Discard flag is still set count as untaken; CreateOutputRecords
        // clears it once a stream becomes a source, so two outputs of one type get different
        // inputs.
        if (!ist.Discard || ist.Stream->discard == AVDISCARD_ALL ||
            ist.Stream->codecpar->codec_type != type || IsAttachedPicture(ist.Stream))
            continue;
        if (programId != 0 && !InProgram(files.Input(ist.FileIndex), programId, ist.Index))
            continue;
        if (task.Joined && ist.FileIndex != ost.FileIndex)
            continue;
        // The container's frame count stands in for the frames seen while probing.
        if (ist.Stream->nb_frames > mostFrames) {
            mostFrames = ist.Stream->nb_frames;
            chosen = j;
        }
    }
    // The fallback ignores the taken flag and keeps overwriting chosen, so it ends with the last
    // matching stream; with a program or in join mode there is no fallback and -1 comes back.
    if (chosen < 0 && programId == 0 && !task.Joined)
        for (int j = 0; j < static_cast<int>(files.InputStreams.size()); ++j) {
            const TInputStream& ist = *files.InputStreams[j];
            if (ist.Stream->discard != AVDISCARD_ALL && ist.Stream->codecpar->codec_type == type &&
                !IsAttachedPicture(ist.Stream))
                chosen = j;
        }
    return chosen;
}

// 3. Output stream records, each bound to its source.
void CreateOutputRecords(TCustomFFmpeg& task)
{
    TFileTables& files = task.Files;
    const TOptionState& o = task.Opts();
    // mapIndex runs across all output files, so maps are consumed in output-file, then stream
    // order, matching the count checked in CheckOutputsAndMaps.
    int mapIndex = 0;
    for (int i = 0; i < files.OutputCount(); ++i) {
        TOutputFile& file = *files.OutputFiles[i];
        AVFormatContext* output = file.Context.get();
        for (unsigned j = 0; j < output->nb_streams; ++j) {
            auto ost = std::make_unique<TOutputStream>();
            ost->FileIndex = i;
            ost->Index = static_cast<int>(j);
            ost->Stream = output->streams[j];
            // An output stream with no codec entry of its file cannot be set up, so it is rejected
            // here.
            ost->Codec = j < file.Streams.size() ? &file.Streams[j] : nullptr;
            if (!ost->Codec)
                throw FFmpegException("invalid codec_type of output stream");
            const AVMediaType type = OutputType(*ost);
            if (!o.StreamMaps.empty()) {
                const TStreamMap& map = o.StreamMaps[mapIndex++];
                TInputStream* source = MappedStream(files, map.FileIndex, map.StreamIndex);
                // A map must join streams of the same type; the output's type comes from
                // OutputType, so an audio input mapped to a video encoder fails here.
                if (source->Stream->codecpar->codec_type != type) {
                    DumpOutputFormat(task, i);
                    throw FFmpegException(QString::asprintf(
                        "Codec type mismatch for mapping #%d.%d (%s) -> #%d.%d (%s)", map.FileIndex, map.StreamIndex,
                        StreamTypeName(source->Stream->codecpar->codec_type).toUtf8().constData(), i,
                        static_cast<int>(j), StreamTypeName(type).toUtf8().constData()));
                }
                ost->SourceIndex = files.InputFileRecords[map.FileIndex].IstIndex + map.StreamIndex;
                // With maps the sync stream is the map's own; otherwise each stream syncs to its
                // source.
                ost->SyncIst = MappedStream(files, map.SyncFileIndex, map.SyncStreamIndex);
            } else {
                const int source = ChooseSource(task, *ost, type);
                if (source < 0) {
                    DumpOutputFormat(task, i);
                    throw FFmpegException(
                        QString::asprintf("Could not find input stream matching output stream #%d.%d (%s)", i,
                                          static_cast<int>(j), StreamTypeName(type).toUtf8().constData()));
                }
                ost->SourceIndex = source;
                ost->SyncIst = files.InputStreams[source].get();
            }
            // Marking the source as taken keeps later ChooseSource calls away from it.
            files.InputStreams[ost->SourceIndex]->Discard = false;
            ost->Active = true;
            files.OutputStreams.push_back(std::move(ost));
        }
    }
}

// 4. Metadata of the source, then copy or encoding set-up; the video bit buffer.
void PrepareOutputStreams(TCustomFFmpeg& task)
{
    TFileTables& files = task.Files;
    for (int n = 0; n < static_cast<int>(files.OutputStreams.size()); ++n) {
        TOutputStream& ost = *files.OutputStreams[n];
        TInputStream& ist = *files.InputStreams[ost.SourceIndex];
        // CopyTags keeps any tag the output stream already has, so tags set by name win over the
        // source's.
        CopyTags(&ost.Stream->metadata, ist.Stream->metadata,
                 QStringLiteral("input stream #%1.%2").arg(ist.FileIndex).arg(ist.Index), TagWarning(task));
        // The whole disposition is taken over from the source, default and forced flags included.
        ost.Stream->disposition = ist.Stream->disposition;
        const AVCodecParameters* source = ist.Stream->codecpar;
        // A joined output takes its stream parameters from the first input only.
        const bool laterSegment = task.Joined && ost.FileIndex > 0;
        if (ost.Codec->StreamCopy) {
            // The copied parameters carry the raw bits and chroma location already.
            if (laterSegment)
                ost.EncodingNeeded = false;
            else
                PrepareStreamCopy(task, ost, ist);
        } else {
            // Set before PrepareEncoding so that the encoding set-up starts from the source's raw
            // sample depth and chroma location.
            ost.Encoder()->bits_per_raw_sample = source->bits_per_raw_sample;
            ost.Encoder()->chroma_sample_location = source->chroma_location;
            PrepareEncoding(task, ost, ist, n);
        }
        if (OutputType(ost) == AVMEDIA_TYPE_VIDEO) {
            // A stream that is not encoded takes its size from its copied parameters, one that is
            // encoded from its encoder.
            const AVCodecParameters* shape = ost.EncodingNeeded ? nullptr : ost.Stream->codecpar;
            const int64_t width = shape ? shape->width : ost.Encoder()->width;
            const int64_t height = shape ? shape->height : ost.Encoder()->height;
            // Computed in 64 bits so large frames cannot overflow: 1920x1080 needs 6*1920*1080+200
            // = 12441800 bytes; the buffer only grows, and a need at or above INT_MAX is not
            // taken.
            const int64_t needed = 6 * width * height + 200;
            if (needed > files.BitBufferSize && needed < INT_MAX)
                files.BitBufferSize = static_cast<int>(needed);
        }
    }
    // Allocated once, after every stream has been seen, at the largest size found; without video
    // the size stays at whatever BitBufferSize held before.
    files.BitBuffer.reset(static_cast<uint8_t*>(av_malloc(files.BitBufferSize)));
    if (!files.BitBuffer)
        throw FFmpegException(QString::asprintf("Cannot allocate %d bytes output buffer", files.BitBufferSize));
}

// The decoder of an input stream, opened (step 6).
void OpenDecoderOf(TCustomFFmpeg& task, TInputStream& ist)
{
    const AVCodecParameters* parameters = ist.Stream->codecpar;
    const QByteArray type = StreamTypeName(parameters->codec_type).toUtf8();
    // A decoder forced by the options wins over the one found from the stream's codec id.
    const AVCodec* decoder = ist.ForcedDecoder ? ist.ForcedDecoder : avcodec_find_decoder(parameters->codec_id);
    // FailWithStreamMapping never returns, so decoder is non-null from here on.
    if (!decoder)
        FailWithStreamMapping(task, QString::asprintf("Decoder (codec id %d) not found for input stream #%d.%d (%s)",
                                                      parameters->codec_id, ist.FileIndex, ist.Index,
                                                      type.constData()));
    if (task.OpenDecoder(ist, decoder) < 0)
        FailWithStreamMapping(task, QString::asprintf("Error while opening decoder for input stream #%d.%d (%s)",
                                                      ist.FileIndex, ist.Index, type.constData()));
}

// 5. Encoders (in join mode those of the first output entry).
void OpenEncoders(TCustomFFmpeg& task)
{
    for (const auto& ost : task.Files.OutputStreams) {
        // Stream copies need no encoder, and in join mode later entries reuse the first entry's
        // encoders.
        if (!ost->EncodingNeeded || (task.Joined && ost->FileIndex > 0))
            continue;
        const AVCodec* encoder = task.EncoderFor(*ost);
        const QByteArray type = OutputStreamTypeName(*ost).toUtf8();
        if (!encoder)
            FailWithStreamMapping(task, QString::asprintf("Encoder (codec id %d) not found for output stream #%d.%d (%s)",
                                                          ost->Encoder() ? ost->Encoder()->codec_id : ost->Codec->CodecId,
                                                          ost->FileIndex, ost->Index, type.constData()));
        // A subtitle encoder starts from the styles its source's decoder
        // makes when it opens, so that decoder opens first.
        if (OutputType(*ost) == AVMEDIA_TYPE_SUBTITLE) {
            TInputStream& source = *task.Files.InputStreams[ost->SourceIndex];
            // The DecoderOpened check lets OpenDecoders skip this decoder later, so it is never
            // opened twice.
            if (!source.DecoderOpened)
                OpenDecoderOf(task, source);
            TakeSubtitleStyles(*ost, source, task.Files.Input(source.FileIndex));
        }
        if (task.Joined) {
            // The codec id and the unopened copy are saved before OpenEncoder, which changes the
            // context.
            ost->SavedCodecId = ost->Encoder()->codec_id;
            SaveEncoderForReopening(*ost);
        }
        if (task.OpenEncoder(*ost, encoder) < 0)
            FailWithStreamMapping(
                task, QString::asprintf("Error while opening encoder for output stream #%d.%d (%s) - maybe incorrect "
                                        "parameters such as bit_rate, rate, width or height. Please check error log "
                                        "message to find out more detail information.",
                                        ost->FileIndex, ost->Index, type.constData()));
        // The extradata sizes of all opened encoders are summed for the run's counters.
        task.Counters.ExtraSize += ost->Encoder()->extradata_size;
    }
}

// 6. Decoders of the streams something is encoded from (those of subtitle
// sources are open already, see OpenEncoders).
void OpenDecoders(TCustomFFmpeg& task)
{
    // Subtitle sources opened in OpenEncoders are skipped by the DecoderOpened check.
    for (const auto& ist : task.Files.InputStreams)
        if (ist->DecodingNeeded && !ist->DecoderOpened)
            OpenDecoderOf(task, *ist);
}

// 7. Input clocks: a decoder that holds back B-frames starts that many frames early.
void StartInputClocks(TCustomFFmpeg& task)
{
    for (const auto& ist : task.Files.InputStreams) {
        // avg_frame_rate is preferred; r_frame_rate is used when the average is unset or invalid.
        AVRational rate = ist->Stream->avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            rate = ist->Stream->r_frame_rate;
        const int delayedFrames = ist->DecoderContext ? ist->DecoderContext->has_b_frames : 0;
        // Pts is in AV_TIME_BASE units: a decoder holding 2 B-frames at 25 fps starts at
        // -2*1000000/25 = -80000; with no usable rate, or no decoder context, the clock starts at
        // 0.
        ist->Pts = rate.num > 0 && rate.den > 0
                       ? -std::llround(static_cast<double>(delayedFrames) * AV_TIME_BASE / av_q2d(rate))
                       : 0;
        ist->NextPts = AV_NOPTS_VALUE;
        ist->IsStart = true;
    }
}

// The header, with the muxer's own options the option state holds (target
// presets' "muxrate" and the like). One this muxer does not take is logged,
// not dropped unseen.
int WriteHeaderWithMuxerOptions(TCustomFFmpeg& task, AVFormatContext* output)
{
    // The dictionary is released to a raw pointer because avformat_write_header may replace it; it
    // is freed below on success and failure alike.
    AVDictionary* options = PrivateOptions(task.Opts().MuxerPrivateOptions).release();
    const int result = avformat_write_header(output, &options);
    const AVDictionaryEntry* unused = nullptr;
    // Whatever avformat_write_header did not consume is still in the dictionary and is logged as
    // unused.
    while ((unused = av_dict_get(options, "", unused, AV_DICT_IGNORE_SUFFIX)))
        DefaultLogger()->LogFmt(&task, llWarning, "Option %s is not an option of the %s muxer; ignored",
                                unused->key, output->oformat->name);
    av_dict_free(&options);
    return result;
}

// 10. Headers (in join mode the first output entry's).
void WriteHeaders(TCustomFFmpeg& task)
{
    TFileTables& files = task.Files;
    // In join mode only the first output entry gets a header; the others are segments of it.
    const int count = task.Joined ? 1 : files.OutputCount();
    for (int i = 0; i < count; ++i) {
        // Bit-stream filters are set up before the header so the muxer sees the parameters their
        // last filter puts out.
        for (const auto& ost : files.OutputStreams)
            if (ost->FileIndex == i)
                InitBitStreamFilters(*ost);
        if (WriteHeaderWithMuxerOptions(task, files.Output(i)) < 0)
            FailWithStreamMapping(
                task, QString::asprintf("Could not write header for output file #%d (incorrect codec parameters ?)", i));
        // HeaderWritten marks that the file has a header.
        files.OutputFiles[i]->HeaderWritten = true;
    }
    // Starting from false for zero outputs, the SDP is made only when every output uses the rtp
    // muxer.
    bool allRtp = files.OutputCount() > 0;
    for (int i = 0; i < files.OutputCount(); ++i)
        allRtp = allRtp && QLatin1String(files.Output(i)->oformat->name) == QLatin1String("rtp");
    if (allRtp) {
        std::vector<AVFormatContext*> outputs;
        for (int i = 0; i < files.OutputCount(); ++i)
            outputs.push_back(files.Output(i));
        // The buffer is zero-filled so the logged text ends within its 2048 bytes.
        char sdp[2048] = {};
        av_sdp_create(outputs.data(), static_cast<int>(outputs.size()), sdp, sizeof(sdp));
        DefaultLogger()->Log(&task, llInfo, QStringLiteral("SDP:\r\n") + QString::fromUtf8(sdp));
    }
}

} // namespace

QString OutputStreamTypeName(const TOutputStream& ost)
{
    return StreamTypeName(OutputType(ost));
}

// The order matters: records are cleared so a repeated set-up starts afresh, output records index
// the input records, encoders open before the remaining decoders so subtitle sources open first,
// and cover streams are added before the headers while their pictures are written after.
void TCustomFFmpeg::SetUpTranscode()
{
    Files.ClearStreamRecords();
    CreateInputRecords(*this);
    CheckOutputsAndMaps(*this);
    CreateOutputRecords(*this);
    PrepareOutputStreams(*this);
    OpenEncoders(*this);
    OpenDecoders(*this);
    StartInputClocks(*this);
    ApplyMetadataMaps(*this);
    CopyChapters(*this);
    AddCovers(*this);
    WriteHeaders(*this);
    WriteCovers(*this);
    DumpStreamMapping(*this);
}
