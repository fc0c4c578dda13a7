/*
 * Encodes a run of QImage pictures into one video stream and writes it as an AVI file, or as an
 * MP4 when the settings ask, through libavcodec, libswscale and libavformat. create() checks the
 * settings, maps the codec to an encoder and pixel format, sets up the encoder, muxer, stream,
 * colour converter and reusable frame and packet, and writes the container header to the target
 * name plus ".partial". write() converts each picture into a fresh frame, stamps its time and
 * passes it to State::encode, which drains every finished packet into the muxer. finish() flushes,
 * writes the trailer, closes the file and renames it; the destructor deletes the partial file if
 * that never succeeded.
 */
#include "avi_writer/avi_writer.h"

#include "platform/ffmpeg_handles.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace wl {
namespace {

// Per-codec encoder settings: the FFmpeg encoder name to look up, the pixel format it is fed,
// whether gop_size and closed-GOP apply, whether the B-frame setting may be passed on, and whether
// a quantiser is set.
struct CodecChoice {
    const char* encoder;
    AVPixelFormat format;
    bool interFrames;  // P-frames (keyframe interval applies)
    bool bFrames;      // may use B-frames
    bool lossy;
};

// For a value outside the enum, the fallback has an empty encoder name and AV_PIX_FMT_NONE, which
// create() passes to avcodec_find_encoder_by_name.
CodecChoice choiceOf(AviCodec codec) {
    switch (codec) {
        case AviCodec::Mjpeg: return {"mjpeg", AV_PIX_FMT_YUVJ420P, false, false, true};
        case AviCodec::Mpeg4: return {"mpeg4", AV_PIX_FMT_YUV420P, true, true, true};
        case AviCodec::MsMpeg4v2: return {"msmpeg4v2", AV_PIX_FMT_YUV420P, true, false, true};
        // The FFmpeg encoder for version 3 is named "msmpeg4", unlike the "msmpeg4v3" short name
        // that aviCodecName gives.
        case AviCodec::MsMpeg4v3: return {"msmpeg4", AV_PIX_FMT_YUV420P, true, false, true};
        case AviCodec::Mpeg2: return {"mpeg2video", AV_PIX_FMT_YUV420P, true, true, true};
        case AviCodec::H264: return {"libx264", AV_PIX_FMT_YUV420P, true, true, true};
        case AviCodec::Ffv1: return {"ffv1", AV_PIX_FMT_0RGB32, false, false, false};
        case AviCodec::HuffYuv: return {"huffyuv", AV_PIX_FMT_RGB24, false, false, false};
        case AviCodec::UtVideo: return {"utvideo", AV_PIX_FMT_GBRP, false, false, false};
        // BGR24 is the byte order of a 24-bit DIB pixel.
        case AviCodec::Raw: return {"rawvideo", AV_PIX_FMT_BGR24, false, false, false};
        case AviCodec::Dv: return {"dvvideo", AV_PIX_FMT_YUV420P, false, false, true};
    }
    return {"", AV_PIX_FMT_NONE, false, false, false};
}

}  // namespace

// These names are for people and for messages in create(); several differ from the FFmpeg encoder
// names in choiceOf (mpeg2 vs mpeg2video, h264 vs libx264, raw vs rawvideo, dv vs dvvideo).
QString aviCodecName(AviCodec codec) {
    switch (codec) {
        case AviCodec::Mjpeg: return QStringLiteral("mjpeg");
        case AviCodec::Mpeg4: return QStringLiteral("mpeg4");
        case AviCodec::MsMpeg4v2: return QStringLiteral("msmpeg4v2");
        case AviCodec::MsMpeg4v3: return QStringLiteral("msmpeg4v3");
        case AviCodec::Mpeg2: return QStringLiteral("mpeg2");
        case AviCodec::H264: return QStringLiteral("h264");
        case AviCodec::Ffv1: return QStringLiteral("ffv1");
        case AviCodec::HuffYuv: return QStringLiteral("huffyuv");
        case AviCodec::UtVideo: return QStringLiteral("utvideo");
        case AviCodec::Raw: return QStringLiteral("raw");
        case AviCodec::Dv: return QStringLiteral("dv");
    }
    return {};
}

// All writer state lives here, behind the writer's unique_ptr, so the header needs no FFmpeg
// types; it is filled by create() and then used by write(), skip() and finish().
struct AviWriter::State {
    AviWriterSettings settings;
    std::filesystem::path target, partial;
    ff::Output output;
    ff::Codec encoder;
    AVStream* stream = nullptr;
    ff::Sws sws;
    ff::Frame frame;
    ff::Packet packet;
    // Frames sent to the encoder without error; one more than it is the 1-based frame number in
    // error messages.
    int written = 0;
    int skipped = 0;  // empty places left by skip()
    // Set only after the rename in finish() succeeds; the destructor deletes the partial file
    // whenever it is still false.
    bool finished = false;
    QString error;

    // Returns false so that callers can report and stop in one statement: return s.fail(...).
    bool fail(const QString& text) {
        error = text;
        return false;
    }
    bool failWith(const QString& what, int code) { return fail(QStringLiteral("%1: %2").arg(what, ff::errorText(code))); }

    // Sends one frame (nullptr: flush) and writes every packet that comes out.
    bool encode(const AVFrame* f) {
        // One send can yield no packet (the encoder is still buffering, as with B-frames) or
        // several, so packets are received until EAGAIN asks for more input, or EOF reports that a
        // flush has emptied the encoder.
        int r = avcodec_send_frame(encoder.get(), f);
        if (r < 0) return failWith(QStringLiteral("Cannot encode frame %1").arg(written + 1), r);
        for (;;) {
            r = avcodec_receive_packet(encoder.get(), packet.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return failWith(QStringLiteral("Cannot encode frame %1").arg(written + 1), r);
            // The encoder counts in ticks of its own time base; the muxer may have changed the
            // stream's time base in avformat_write_header, so timestamps are converted before
            // writing.
            av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // av_interleaved_write_frame takes the packet's data and leaves the packet blank, so
            // the same packet can be reused by the next receive.
            r = av_interleaved_write_frame(output.get(), packet.get());
            if (r < 0) return failWith(QStringLiteral("Cannot write %1").arg(QString::fromStdString(target.string())), r);
        }
    }
};

AviWriter::AviWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Errors from remove are ignored because a destructor has nowhere to report them.
AviWriter::~AviWriter() {
    if (!state_->finished) {
        state_->output.reset();  // closes the partial file before it is removed
        std::error_code ignored;
        std::filesystem::remove(state_->partial, ignored);
    }
}

// The setup runs in order: validate the settings, find the encoder, allocate the muxer, configure
// and open the encoder, add the stream, open the file, write the header, then build the converter,
// frame and packet. Each step that fails returns nullptr with `error` set, if `error` is not null.
std::unique_ptr<AviWriter> AviWriter::create(const QString& path, const AviWriterSettings& settings, QString* error) {
    ff::installLog();
    auto s = std::make_unique<State>();
    s->settings = settings;
    s->target = std::filesystem::path(path.toStdString());
    // The partial name is the full target name with a suffix, e.g. "/tmp/pass.avi" is written as
    // "/tmp/pass.avi.partial".
    s->partial = s->target;
    s->partial += ".partial";
    auto fail = [&](const QString& text) -> std::unique_ptr<AviWriter> {
        if (error) *error = text;
        return nullptr;
    };
    auto failWith = [&](const QString& what, int code) { return fail(QStringLiteral("%1: %2").arg(what, ff::errorText(code))); };

    const CodecChoice choice = choiceOf(settings.codec);
    const QString name = aviCodecName(settings.codec);
    if (settings.size.width() <= 0 || settings.size.height() <= 0)
        return fail(QStringLiteral("The video size %1 x %2 is not valid").arg(settings.size.width()).arg(settings.size.height()));
    if (settings.fpsNumerator <= 0 || settings.fpsDenominator <= 0)
        return fail(QStringLiteral("The frame rate %1/%2 is not valid").arg(settings.fpsNumerator).arg(settings.fpsDenominator));
    const AVCodec* codec = avcodec_find_encoder_by_name(choice.encoder);
    if (!codec) return fail(QStringLiteral("The %1 encoder is not available in this FFmpeg").arg(name));

    AVFormatContext* out = nullptr;
    // The container is named outright rather than guessed from the file name, because the
    // ".partial" suffix would hide the real extension.
    int r = avformat_alloc_output_context2(&out, nullptr, settings.mp4 ? "mp4" : "avi", s->partial.c_str());
    if (r < 0 || !out) return failWith(QStringLiteral("Cannot set up an %1 file").arg(settings.mp4 ? "MP4" : "AVI"), r);
    s->output.reset(out);

    s->encoder.reset(avcodec_alloc_context3(codec));
    if (!s->encoder) return fail(QStringLiteral("Out of memory"));
    AVCodecContext* c = s->encoder.get();
    c->width = settings.size.width();
    c->height = settings.size.height();
    // The time base is the inverse of the frame rate, so one tick is one frame and a frame's pts
    // is its place number: 25/1 fps gives 1/25 s per tick.
    c->time_base = AVRational{settings.fpsDenominator, settings.fpsNumerator};
    c->framerate = AVRational{settings.fpsNumerator, settings.fpsDenominator};
    c->pix_fmt = choice.format;
    // NTSC DV (480 lines) samples colour 4:1:1, PAL DV 4:2:0.
    if (settings.codec == AviCodec::Dv && settings.size.height() == 480) c->pix_fmt = AV_PIX_FMT_YUV411P;
    c->sample_aspect_ratio = AVRational{1, 1};
    // gop_size and the closed-GOP flag are set only for codecs with P-frames; qMax turns a
    // keyframe interval of 0 or less into 1, and B-frames stay 0 unless the codec may use them.
    if (choice.interFrames) {
        c->gop_size = qMax(1, settings.keyframeInterval);
        c->max_b_frames = choice.bFrames ? qMax(0, settings.bFrames) : 0;
        if (!settings.openGop) c->flags |= AV_CODEC_FLAG_CLOSED_GOP;
    }
    // A quality of 0 or less picks the default: CRF 20 for H.264 and quantiser 3 for the other
    // lossy codecs, DV excepted.
    const int q = settings.quality;
    if (settings.codec == AviCodec::H264) {
        av_opt_set(c->priv_data, "preset", settings.preset.isEmpty() ? "veryfast" : qPrintable(settings.preset), 0);
        av_opt_set_double(c->priv_data, "crf", q > 0 ? q : 20, 0);
        // A keyframe exactly every keyframeInterval frames: no scene-cut keyframes.
        QByteArray params = "scenecut=0:keyint_min=" + QByteArray::number(c->gop_size);
        // An open GOP means something to x264 only when B-frames can precede a keyframe.
        if (settings.openGop && c->max_b_frames > 0) params += ":open-gop=1";
        av_opt_set(c->priv_data, "x264-params", params.constData(), 0);
    } else if (choice.lossy && settings.codec != AviCodec::Dv) {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * (q > 0 ? q : 3);
        if (settings.codec == AviCodec::Mjpeg) {
            // Full range matches the YUVJ420P format MJPEG is fed, and it also selects the
            // full-range converter set up after the header.
            c->color_range = AVCOL_RANGE_JPEG;
        }
        // A threshold this large stops scene changes from adding keyframes, so they come only
        // every gop_size frames.
        if (choice.interFrames) av_opt_set_int(c->priv_data, "sc_threshold", 1000000000, 0);
    }
    // FFV1 is intra-only in choiceOf, so its gop_size is set here from its own interval rather
    // than in the P-frame branch.
    if (settings.codec == AviCodec::Ffv1) {
        av_opt_set_int(c->priv_data, "slicecrc", 1, 0);
        c->gop_size = qMax(1, settings.ffv1KeyframeInterval);
    }
    // Formats such as MP4 keep codec headers in the container, so the encoder must put them in
    // extradata instead of in the stream.
    if (s->output->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    r = avcodec_open2(c, codec, nullptr);
    // DV gets a message naming its fixed sizes and rates, since those are what it refuses.
    if (r < 0) {
        if (settings.codec == AviCodec::Dv)
            return fail(QStringLiteral("DV takes only 720 x 576 at 25 fps or 720 x 480 at 30000/1001 fps"));
        return failWith(QStringLiteral("Cannot start the %1 encoder for %2 x %3 at %4/%5 fps")
                            .arg(name)
                            .arg(c->width)
                            .arg(c->height)
                            .arg(settings.fpsNumerator)
                            .arg(settings.fpsDenominator),
                        r);
    }

    s->stream = avformat_new_stream(s->output.get(), nullptr);
    if (!s->stream) return fail(QStringLiteral("Out of memory"));
    // The stream starts with the encoder's time base; avformat_write_header may replace it, which
    // is why encode rescales every packet.
    s->stream->time_base = c->time_base;
    s->stream->avg_frame_rate = c->framerate;
    // Parameters are copied only after avcodec_open2, so extradata made when the encoder opens
    // reaches the stream.
    r = avcodec_parameters_from_context(s->stream->codecpar, c);
    if (r < 0) return failWith(QStringLiteral("Cannot set up the video stream"), r);

    r = avio_open(&s->output->pb, s->partial.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) return failWith(QStringLiteral("Cannot create %1").arg(path), r);
    r = avformat_write_header(s->output.get(), nullptr);
    if (r < 0) return failWith(QStringLiteral("Cannot write %1").arg(path), r);

    // Source and destination sizes match, so swscale only changes the pixel format, from Qt's
    // RGB32 to what the encoder takes.
    s->sws.reset(sws_getContext(c->width, c->height, AV_PIX_FMT_RGB32, c->width, c->height, c->pix_fmt,
                                SWS_BICUBIC, nullptr, nullptr, nullptr));
    s->frame = ff::makeFrame();
    s->packet = ff::makePacket();
    if (!s->sws || !s->frame || !s->packet) return fail(QStringLiteral("Out of memory"));
    if (c->color_range == AVCOL_RANGE_JPEG) {
        // Full-range output for JPEG-range codecs.
        int dummy[4];
        int srcRange, dstRange, brightness, contrast, saturation;
        int* inv = dummy;
        int* table = dummy;
        sws_getColorspaceDetails(s->sws.get(), &inv, &srcRange, &table, &dstRange, &brightness, &contrast, &saturation);
        // The current coefficients and picture adjustments are kept; only the two range flags are
        // set to full.
        sws_setColorspaceDetails(s->sws.get(), inv, 1, table, 1, brightness, contrast, saturation);
    }
    s->frame->format = c->pix_fmt;
    s->frame->width = c->width;
    s->frame->height = c->height;
    s->frame->color_range = c->color_range;
    return std::unique_ptr<AviWriter>(new AviWriter(std::move(s)));
}

// A picture of the wrong size is refused with an error, and nothing is encoded for it.
bool AviWriter::write(const QImage& picture) {
    State& s = *state_;
    if (s.finished) return s.fail(QStringLiteral("The video is already complete"));
    if (picture.size() != s.settings.size)
        return s.fail(QStringLiteral("Frame %1 is %2 x %3, but the video is %4 x %5")
                          .arg(s.written + 1)
                          .arg(picture.width())
                          .arg(picture.height())
                          .arg(s.settings.size.width())
                          .arg(s.settings.size.height()));
    // The converter was built for RGB32 input, so every picture is brought to that format first.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    // The encoder may still hold the previous buffer: give every frame its own.
    av_frame_unref(s.frame.get());
    // av_frame_unref resets format and size, so they are set again before a new buffer is
    // allocated.
    s.frame->format = s.encoder->pix_fmt;
    s.frame->width = s.encoder->width;
    s.frame->height = s.encoder->height;
    s.frame->color_range = s.encoder->color_range;
    int r = av_frame_get_buffer(s.frame.get(), 0);
    if (r < 0) return s.failWith(QStringLiteral("Out of memory"), r);
    // RGB32 is one packed plane, so only the first pointer and stride are used.
    const uint8_t* src[4] = {rgb.constBits(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {static_cast<int>(rgb.bytesPerLine()), 0, 0, 0};
    sws_scale(s.sws.get(), src, srcStride, 0, rgb.height(), s.frame->data, s.frame->linesize);
    // Skipped places count in the timestamp: after three writes and one skip, the next frame gets
    // pts 4, leaving a gap of one frame time at pts 3.
    s.frame->pts = s.written + s.skipped;
    if (!s.encode(s.frame.get())) return false;
    // The count rises only after the frame was accepted and all its packets were written.
    ++s.written;
    return true;
}

// After a successful finish, calling it again does nothing and returns true. If a step fails,
// finished stays false and the destructor deletes the partial file.
bool AviWriter::finish() {
    State& s = *state_;
    if (s.finished) return true;
    // A null frame puts the encoder into flush mode, so buffered frames such as held-back B-frames
    // come out as packets.
    if (!s.encode(nullptr)) return false;
    int r = av_write_trailer(s.output.get());
    if (r < 0) return s.failWith(QStringLiteral("Cannot complete %1").arg(QString::fromStdString(s.target.string())), r);
    // The file is closed before the rename, so everything buffered is written under the partial
    // name first.
    r = avio_closep(&s.output->pb);
    if (r < 0) return s.failWith(QStringLiteral("Cannot complete %1").arg(QString::fromStdString(s.target.string())), r);
    std::error_code ec;
    std::filesystem::rename(s.partial, s.target, ec);
    if (ec)
        return s.fail(QStringLiteral("Cannot name the video %1: %2")
                          .arg(QString::fromStdString(s.target.string()), QString::fromStdString(ec.message())));
    s.finished = true;
    return true;
}

// Only a counter: it has no effect until the next write() adds it to that frame's pts.
void AviWriter::skip() { ++state_->skipped; }

QString AviWriter::error() const { return state_->error; }
int AviWriter::framesWritten() const { return state_->written; }

}  // namespace wl
