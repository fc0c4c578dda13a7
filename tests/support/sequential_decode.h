#pragma once
// The reference the video tests compare with: every picture of a file decoded
// in order from its first packet, with nothing skipped, sought or cached, and
// converted as the player converts pictures. In an AVI without dropped
// frames, picture k of this list is frame k + 1.
#include "platform/ffmpeg_handles.h"
#include "platform/picture_conversion.h"

#include <QImage>
#include <QString>
#include <vector>

namespace wl::test {

inline std::vector<QImage> decodeEveryFrame(const QString& path, QString* error) {
    std::vector<QImage> pictures;
    auto fail = [&](const char* what) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, QString::fromLatin1(what));
        return std::vector<QImage>{};
    };
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0) return fail("cannot open");
    ff::Input format(raw);
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) return fail("no video stream");
    ff::Codec decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), raw->streams[stream]->codecpar) < 0)
        return fail("no decoder");
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return fail("cannot open the decoder");
    ff::Packet packet = ff::makePacket();
    ff::Frame frame = ff::makeFrame();
    ff::PictureConverter converter;
    auto receive = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            pictures.push_back(converter.toImage(frame.get()));
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(raw, packet.get()) >= 0) {
        if (packet->stream_index == stream && packet->size > 0) avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        receive();
    }
    avcodec_send_packet(decoder.get(), nullptr);
    receive();
    return pictures;
}

}  // namespace wl::test
