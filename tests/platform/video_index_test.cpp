// A video's packet table comes from the container's own index where that is
// whole (AVI idx1, MP4's sample table), and it is the table reading every
// packet gives; then from the cache, which a damaged, foreign or stale entry
// never fools; and an index that does not hold is read around.
#include "platform/video_cache.h"
#include "platform/video_file.h"
#include "platform/video_index.h"
#include "platform/video_source.h"
#include "test_videos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>

using namespace wl;
using namespace wl::test;

namespace {

const QSize kSmall(160, 120);

const TestVideo kIndexed[] = {
    {"h264 B-frames GOP 25", videoSettings(AviCodec::H264, kSmall, 25, 3, false), 80},
    {"mjpeg", videoSettings(AviCodec::Mjpeg, kSmall), 20},
    {"h264 MP4 B-frames GOP 25", mp4Settings(AviCodec::H264, kSmall, 25, 3, false), 80},
    {"h264 MP4 B-frames open GOP 20", mp4Settings(AviCodec::H264, kSmall, 20, 2, true), 60},
    {"mpeg4 MP4 B-frames GOP 12", mp4Settings(AviCodec::Mpeg4, kSmall, 12, 2, false), 50},
    {"mjpeg MP4", mp4Settings(AviCodec::Mjpeg, kSmall), 20},
};

// A file opened as the video source opens it, its video stream found.
struct Opened {
    std::shared_ptr<VideoFile> file;
    ff::Input format;
    ff::Packet packet = ff::makePacket();
    int stream = -1;
};

Opened openStream(const QString& path) {
    Opened o;
    VideoError error{};
    QString detail;
    o.file = VideoFile::open(path, &error, &detail);
    if (!o.file) return o;
    int r = 0;
    o.format = o.file->openInput(QFile::encodeName(path), nullptr, &r);
    if (!o.format) return o;
    if (std::strcmp(o.format->iformat->name, "avi") != 0 && avformat_find_stream_info(o.format.get(), nullptr) < 0)
        return o;
    o.stream = av_find_best_stream(o.format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    for (unsigned i = 0; i < o.format->nb_streams; ++i)
        if (int(i) != o.stream) o.format->streams[i]->discard = AVDISCARD_ALL;
    return o;
}

std::optional<StreamTable> tableOf(const QString& path) {
    Opened o = openStream(path);
    if (o.stream < 0) return std::nullopt;
    return loadPacketTable(o.format.get(), o.stream, *o.file, o.packet.get(), nullptr);
}

// The table reading every packet gives, without the cache.
PacketTable readTable(const QString& path) {
    Opened o = openStream(path);
    PacketTable t;
    t.slotted = std::strcmp(o.format->iformat->name, "avi") == 0;
    AVStream* st = o.format->streams[o.stream];
    t.statedFrames = st->nb_frames;
    while (av_read_frame(o.format.get(), o.packet.get()) >= 0) {
        const AVPacket* p = o.packet.get();
        if (p->stream_index == o.stream && p->size > 0)
            t.packets.push_back({p->pos, p->dts, p->pts, p->size, (p->flags & AV_PKT_FLAG_KEY) != 0, false});
        av_packet_unref(o.packet.get());
    }
    for (int i = 0; t.slotted && i < avformat_index_get_entries_count(st); ++i) {
        const AVIndexEntry* e = avformat_index_get_entry(st, i);
        if (e->size > 0) t.listedSlots.emplace_back(e->pos, e->timestamp);
    }
    return t;
}

QString entryOf(const QString& path, const char* kind) {
    // The one entry of this kind the test's cache folder holds for a file of its own.
    const QStringList entries = QDir(videoCacheFolder()).entryList({QStringLiteral("*.") + kind}, QDir::Files);
    Q_UNUSED(path);
    return entries.size() == 1 ? QDir(videoCacheFolder()).filePath(entries.front()) : QString();
}

}  // namespace

class VideoIndexTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QTemporaryDir cache_;
    QString path(const QString& name) const { return dir_.filePath(name); }

    void clearCache() { QDir(videoCacheFolder()).removeRecursively(); }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid() && cache_.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_.path()));
        QVERIFY(videoCacheFolder().startsWith(cache_.path()));
        for (const TestVideo& v : kIndexed)
            QCOMPARE(writeCodedVideo(path(fileNameOf(v.name)), v.settings, v.frames), QString());
    }

    // The container's index gives the table that reading every packet
    // gives, without reading the packets; the second time, the cache does.
    void theContainersIndexGivesTheTableOfEveryPacket_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kIndexed)); ++i) QTest::newRow(kIndexed[i].name) << i;
    }
    void theContainersIndexGivesTheTableOfEveryPacket() {
        QFETCH(int, index);
        clearCache();
        const QString file = path(fileNameOf(kIndexed[index].name));
        const std::optional<StreamTable> first = tableOf(file);
        QVERIFY(first);
        QCOMPARE(int(first->source), int(TableSource::ContainerIndex));
        PacketTable read = readTable(file);
        read.fromIndex = true;
        if (read.slotted)
            for (PacketEntry& p : read.packets) p.pts = kNoTime;  // AVI numbers its frames by slots alone
        QCOMPARE(first->table.packets.size(), read.packets.size());
        for (std::size_t i = 0; i < read.packets.size(); ++i)
            QVERIFY2(first->table.packets[i] == read.packets[i],
                     qPrintable(QStringLiteral("packet %1: %2 %3 %4 %5 %6, read %7 %8 %9 %10 %11")
                                    .arg(i)
                                    .arg(first->table.packets[i].pos)
                                    .arg(first->table.packets[i].dts)
                                    .arg(first->table.packets[i].pts)
                                    .arg(first->table.packets[i].size)
                                    .arg(first->table.packets[i].key)
                                    .arg(read.packets[i].pos)
                                    .arg(read.packets[i].dts)
                                    .arg(read.packets[i].pts)
                                    .arg(read.packets[i].size)
                                    .arg(read.packets[i].key)));
        QVERIFY(first->table == read);
        const FrameIndex frames(first->table);
        QCOMPARE(frames.frameCount(), kIndexed[index].frames);

        const std::optional<StreamTable> second = tableOf(file);
        QVERIFY(second);
        QCOMPARE(int(second->source), int(TableSource::Cache));
        QVERIFY(second->table == first->table);
        QVERIFY(!second->moved);
    }

    // Whatever is in the cache's place, the table is the container's again,
    // and nothing hangs or fails: a damaged entry, a cut-off one, one whose
    // bytes hold no table, one whose table does not fit the file, a folder,
    // a named pipe, or an entry for the file as it was before it was
    // rewritten in place with its old time.
    void aDamagedForeignOrStaleEntryIsNotBelieved_data() {
        QTest::addColumn<QString>("harm");
        for (const char* harm : {"flipped byte", "cut off", "no table", "outside the file", "folder", "named pipe",
                                 "rewritten file", "unwritable folder"})
            QTest::newRow(harm) << harm;
    }
    void aDamagedForeignOrStaleEntryIsNotBelieved() {
        QFETCH(QString, harm);
        clearCache();
        const QString original = path(fileNameOf(kIndexed[2].name));
        const QString file = path(QStringLiteral("harmed.mp4"));
        QFile::remove(file);
        QVERIFY(QFile::copy(original, file));
        const std::optional<StreamTable> made = tableOf(file);
        QVERIFY(made && made->source == TableSource::ContainerIndex);
        const QString entry = entryOf(file, "index");
        QVERIFY(!entry.isEmpty());
        QFile bytes(entry);
        if (harm == "flipped byte" || harm == "cut off") {
            QVERIFY(bytes.open(QIODevice::ReadWrite));
            QByteArray all = bytes.readAll();
            if (harm == "cut off") all.chop(3);
            else all[all.size() - 10] = char(all[all.size() - 10] ^ 0x20);
            QVERIFY(bytes.resize(0) && bytes.seek(0) && bytes.write(all) == all.size());
            bytes.close();
        } else if (harm == "no table") {
            VideoError error{};
            QString detail;
            const auto video = VideoFile::open(file, &error, &detail);
            writeCachedFact(*video, CachedFact::PacketTable, "WLPT1\x01\x7f\xff\xff\xff\xff\x0f");
        } else if (harm == "outside the file") {
            // A table in good order, checksum and all, whose samples lie past the end.
            VideoError error{};
            QString detail;
            const auto video = VideoFile::open(file, &error, &detail);
            PacketTable far = made->table;
            for (PacketEntry& p : far.packets) p.pos += 1'000'000'000;
            writeCachedFact(*video, CachedFact::PacketTable, encodePacketTable(far));
        } else if (harm == "folder" || harm == "named pipe") {
            QVERIFY(bytes.remove());
            if (harm == "folder") QVERIFY(QDir().mkpath(entry));
            else QCOMPARE(mkfifo(QFile::encodeName(entry).constData(), 0600), 0);
        } else if (harm == "rewritten file") {
            // The same size, the same time, another picture in the first chunk.
            struct stat before {};
            QCOMPARE(stat(QFile::encodeName(file).constData(), &before), 0);
            QFile video(file);
            QVERIFY(video.open(QIODevice::ReadWrite));
            QByteArray all = video.readAll();
            const int mdat = all.indexOf("mdat");
            QVERIFY(mdat > 0);
            all[mdat + 40] = char(all[mdat + 40] ^ 1);
            QVERIFY(video.seek(0) && video.write(all) == all.size());
            video.close();
            const timespec times[2] = {before.st_atim, before.st_mtim};
            QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
        } else if (harm == "unwritable folder") {
            clearCache();
            QVERIFY(QDir().mkpath(QFileInfo(videoCacheFolder()).path()));
            QFile blocker(videoCacheFolder());  // a file where the folder would be
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        const std::optional<StreamTable> again = tableOf(file);
        QVERIFY(again);
        QCOMPARE(int(again->source), int(TableSource::ContainerIndex));
        QVERIFY(again->table == made->table);
        // And the video shows its frames.
        OpenedVideo opened = openVideoFile(file);
        QVERIFY(opened.source);
        QCOMPARE(opened.source->info().frameCount, kIndexed[2].frames);
        QCOMPARE(frameCodeOf(opened.source->frame(kIndexed[2].frames - 3).image), kIndexed[2].frames - 3);
        QFile::remove(videoCacheFolder());
        clearCache();
    }

    // An index that does not hold is not believed: an AVI index entry that
    // says another size than its chunk's header, an MP4 whose composition
    // offsets were changed (its pictures would get other times). (Entries
    // are read back by sample: the first, the last and some between.)
    void anIndexThatDoesNotHoldIsReadAround_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("box");
        QTest::newRow("AVI chunk size") << 0 << QByteArray("idx1");
        QTest::newRow("MP4 composition offsets") << 2 << QByteArray("ctts");
    }
    void anIndexThatDoesNotHoldIsReadAround() {
        QFETCH(int, index);
        QFETCH(QByteArray, box);
        clearCache();
        const TestVideo& v = kIndexed[index];
        const QString file = path(QStringLiteral("untrue_%1").arg(fileNameOf(v.name)));
        QFile::remove(file);
        QVERIFY(QFile::copy(path(fileNameOf(v.name)), file));
        QFile bytes(file);
        QVERIFY(bytes.open(QIODevice::ReadWrite));
        QByteArray all = bytes.readAll();
        const int at = all.lastIndexOf(box);
        QVERIFY(at > 0);
        if (box == "idx1") {
            // The first entry's size, one more than its chunk's.
            const int size = at + 8 + 12;
            all[size] = char(all[size] + 1);
        } else {
            // The second run of offsets made one time step longer.
            const int offset = at + 8 + 8 + 8 + 4;
            all[offset + 2] = char(all[offset + 2] + 2);
        }
        QVERIFY(bytes.seek(0) && bytes.write(all) == all.size());
        bytes.close();
        const std::optional<StreamTable> t = tableOf(file);
        QVERIFY(t);
        QCOMPARE(int(t->source), int(TableSource::Reading));
        OpenedVideo opened = openVideoFile(file);
        QVERIFY(opened.source);
        for (int n : {1, v.frames / 2, v.frames}) QCOMPARE(frameCodeOf(opened.source->frame(n).image), n);
    }
};

QTEST_GUILESS_MAIN(VideoIndexTest)
#include "video_index_test.moc"
