// The frame index numbers frames from a table of packets alone, without a
// file and without FFmpeg: AVI slots with empty chunks and junk, presentation
// times with B-frames, decode times that go back, damage; the table's bytes
// for the cache round-trip, and bytes that are damaged or hostile give no
// table; the MP4 sample table is read from a movie box.
#include "platform/frame_index.h"
#include "platform/mp4_sample_table.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cstring>

using namespace wl;

Q_DECLARE_METATYPE(PacketTable)

namespace {

// A packet: position, decode time, presentation time, keyframe.
PacketEntry packet(std::int64_t pos, std::int64_t dts, std::int64_t pts = kNoTime, bool key = false, int size = 100) {
    PacketEntry p;
    p.pos = pos;
    p.dts = dts;
    p.pts = pts;
    p.key = key;
    p.size = size;
    return p;
}

// An AVI whose chunks lie 108 bytes apart from position 1000, one per slot
// in `chunkSlots` (each packet's data 8 bytes after its chunk header).
PacketTable avi(const QList<int>& chunkSlots, const QList<int>& keys, bool fromIndex = true) {
    PacketTable t;
    t.slotted = true;
    t.fromIndex = fromIndex;
    for (int i = 0; i < chunkSlots.size(); ++i) {
        const std::int64_t header = 1000 + 108 * i;
        t.packets.push_back(packet(header + 8, chunkSlots[i], kNoTime, keys.contains(chunkSlots[i])));
        t.listedSlots.emplace_back(header, chunkSlots[i]);
    }
    t.statedFrames = chunkSlots.isEmpty() ? 0 : chunkSlots.last() + 1;
    return t;
}

// MP4-like: packets in decode order with the given presentation times.
PacketTable timed(const QList<int>& pts, const QList<int>& keys) {
    PacketTable t;
    for (int i = 0; i < pts.size(); ++i)
        t.packets.push_back(packet(5000 + 100 * i, i * 10, pts[i] < 0 ? kNoTime : pts[i] * 10, keys.contains(i)));
    return t;
}

// Big-endian boxes of an MP4 file.
QByteArray be32(quint32 v) {
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i) b[i] = char(v >> (24 - 8 * i));
    return b;
}
QByteArray box(const char* type, const QByteArray& body) { return be32(quint32(8 + body.size())) + type + body; }
QByteArray fullBox(const char* type, quint8 version, const QByteArray& body) {
    return box(type, QByteArray(1, char(version)) + QByteArray(3, 0) + body);
}
QByteArray trak(quint32 id, quint32 samples, const QList<QPair<quint32, qint32>>& ctts, bool withCtts = true) {
    QByteArray stbl = fullBox("stsz", 0, be32(0) + be32(samples));
    if (withCtts) {
        QByteArray entries = be32(quint32(ctts.size()));
        for (const auto& [count, offset] : ctts) entries += be32(count) + be32(quint32(offset));
        stbl += fullBox("ctts", 1, entries);
    }
    const QByteArray tkhd = fullBox("tkhd", 0, be32(0) + be32(0) + be32(id) + QByteArray(72, 0));
    return box("trak", tkhd + box("mdia", box("minf", box("stbl", stbl))));
}

std::optional<Mp4Track> readTrack(const QByteArray& file, quint32 id) {
    const ReadAt read = [&](std::int64_t at, void* data, std::size_t size) {
        if (at < 0 || at + std::int64_t(size) > file.size()) return false;
        std::memcpy(data, file.constData() + at, size);
        return true;
    };
    return readMp4Track(read, file.size(), id);
}

}  // namespace

class FrameIndexTest : public QObject {
    Q_OBJECT

private slots:
    void numbering_data() {
        QTest::addColumn<PacketTable>("table");
        QTest::addColumn<int>("numbering");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QList<int>>("keyframes");     // the numbers of the keyframes' slots
        QTest::addColumn<QList<int>>("withoutPacket");  // frames that show the picture before them

        QTest::newRow("AVI") << avi({0, 1, 2, 3, 4, 5}, {0, 3}) << int(FrameNumbering::Slots) << 6 << QList<int>{1, 4}
                             << QList<int>{};
        // Slot 3 is an empty chunk (a dropped frame), and the first chunk has no keyframe flag.
        QTest::newRow("AVI with a dropped frame") << avi({0, 1, 2, 4, 5}, {4}) << int(FrameNumbering::Slots) << 6
                                                  << QList<int>{1, 5} << QList<int>{4};
        // A chunk read twice, and one at a place the index does not list.
        PacketTable junk = avi({0, 1, 2, 3}, {0});
        const PacketEntry twice = junk.packets[1];
        junk.packets.insert(junk.packets.begin() + 2, twice);
        junk.packets.push_back(packet(99999, 7));
        junk.fromIndex = false;
        QTest::newRow("AVI with junk") << junk << int(FrameNumbering::Slots) << 4 << QList<int>{1} << QList<int>{};
        // B-frames: presentation times out of decode order.
        QTest::newRow("presentation times") << timed({0, 3, 1, 2, 6, 4, 5}, {0, 4}) << int(FrameNumbering::TimeRank) << 7
                                            << QList<int>{1, 5} << QList<int>{};
        QTest::newRow("a packet without a time") << timed({0, 3, -1, 2}, {0}) << int(FrameNumbering::DecodeRank) << 4
                                                 << QList<int>{1} << QList<int>{};
        // Decode times that go back: two raw streams one after the other.
        PacketTable back = timed({0, 1, 2, 3, 4, 5}, {0, 3});
        for (int i = 3; i < 6; ++i) back.packets[i].dts = (i - 3) * 10;
        QTest::newRow("decode times that go back") << back << int(FrameNumbering::FileOrder) << 6 << QList<int>{1}
                                                   << QList<int>{};
    }
    void numbering() {
        QFETCH(PacketTable, table);
        QFETCH(int, numbering);
        QFETCH(int, frames);
        QFETCH(QList<int>, keyframes);
        QFETCH(QList<int>, withoutPacket);
        const FrameIndex index(table);
        QVERIFY(!index.empty());
        QCOMPARE(int(index.numbering()), numbering);
        QCOMPARE(index.frameCount(), frames);
        QList<int> keys;
        for (const Keyframe& k : index.keys()) keys << k.number;
        QCOMPARE(keys, keyframes);
        for (int n = 1; n <= frames; ++n) {
            QCOMPARE(index.hasPacketFor(n), !withoutPacket.contains(n));
            // The keyframe a frame is reached from is the last one at or before it.
            const int k = index.keys()[std::size_t(index.keyIndexFor(n))].number;
            QVERIFY(k <= n);
            for (int later : keyframes) QVERIFY(later <= k || later > n);
        }
        QVERIFY(!index.incomplete());
    }

    void framesAreFoundByTheirTimesAndPackets() {
        // B-frames: display order 0 1 2 3 4 5 6 from decode order 0 3 1 2 6 4 5.
        const FrameIndex timedIndex(timed({0, 3, 1, 2, 6, 4, 5}, {0, 4}));
        for (int t = 0; t < 7; ++t) QCOMPARE(timedIndex.numberOfTime(t * 10), t + 1);
        QCOMPARE(timedIndex.numberOfTime(15), 0);
        QCOMPARE(timedIndex.numberOfTime(kNoTime), 0);
        QCOMPARE(timedIndex.numberOfDts(40), 5);

        // AVI: a packet read from the file finds its slot by its place, the
        // header's or the data's; a place the index does not list is junk.
        const FrameIndex aviIndex(avi({0, 1, 2, 4, 5}, {0}));
        QCOMPARE(aviIndex.decodeTimeOf(1000 + 108 * 3 + 8, 77, 0), std::int64_t{4});
        QCOMPARE(aviIndex.decodeTimeOf(1000 + 108 * 3, 77, 0), std::int64_t{4});
        QCOMPARE(aviIndex.decodeTimeOf(12345, 77, 0), kNoTime);
        QCOMPARE(aviIndex.numberOfDts(4), 5);
        // Each frame's chunk; the dropped frame 4 shows frame 3's.
        const QList<int> shown{1, 2, 3, 3, 5, 6};
        for (int n = 1; n <= 6; ++n) {
            const std::optional<FrameChunk> c = aviIndex.chunkFor(n);
            QVERIFY(c);
            QCOMPARE(c->number, shown[n - 1]);
            QCOMPARE(c->size, 100);
        }
        QVERIFY(!aviIndex.chunkFor(0) && !aviIndex.chunkFor(7));
        // Read from the file rather than from its index: no chunks.
        QVERIFY(!FrameIndex(avi({0, 1, 2}, {0}, false)).hasChunks());
        QVERIFY(!timedIndex.hasChunks());

        // Decode times that go back: every packet is its place in the file,
        // counted from the first, which is the only place to start from.
        PacketTable back = timed({0, 1, 2, 3}, {0, 2});
        back.packets[2].dts = 0;
        back.packets[3].dts = 10;
        const FrameIndex order(back);
        QCOMPARE(order.firstPos(), std::int64_t{5000});
        for (int read = 0; read < 4; ++read) QCOMPARE(order.decodeTimeOf(-1, 999, read), std::int64_t{read});
        QCOMPARE(order.keys().size(), std::size_t{1});
    }

    void damageAndCutOffFilesAreKnown() {
        PacketTable t = avi({0, 1, 2, 3}, {0});
        t.packets[1].damaged = true;
        FrameIndex index(t);
        QVERIFY(index.damaged(1));
        QVERIFY(!index.damaged(2));
        QVERIFY(!index.incomplete());
        t.packets.back().damaged = true;
        QVERIFY(FrameIndex(t).incomplete());
        // Fewer slots than the file states.
        t = avi({0, 1, 2}, {0}, false);
        t.statedFrames = 10;
        QVERIFY(FrameIndex(t).incomplete());
        // Nothing at all.
        QVERIFY(FrameIndex(PacketTable{}).empty());
        QCOMPARE(FrameIndex(PacketTable{}).frameCount(), 0);
    }

    void hostileTimesStayInRange() {
        // A slot far beyond the others, and times at the ends of the range.
        PacketTable t = avi({0, 1}, {0});
        t.packets.push_back(packet(5000, std::numeric_limits<std::int64_t>::max()));
        t.listedSlots.emplace_back(5000 - 8, std::numeric_limits<std::int64_t>::max());
        const FrameIndex index(t);
        QCOMPARE(index.frameCount(), 1 << 30);
        QCOMPARE(index.numberOfDts(std::numeric_limits<std::int64_t>::max()), 1 << 30);
        QVERIFY(index.numberOfDts(kNoTime) <= 0);
        QVERIFY(!index.hasPacketFor(1000));
        QVERIFY(index.chunkFor(1000));
        const FrameIndex timedIndex(timed({0, 1, 2}, {0}));
        QCOMPARE(timedIndex.numberOfDts(std::numeric_limits<std::int64_t>::min() + 1), 1);
    }

    void tablesRoundTripThroughTheirBytes_data() {
        QTest::addColumn<PacketTable>("table");
        QTest::newRow("empty") << PacketTable{};
        QTest::newRow("AVI") << avi({0, 1, 2, 4, 5}, {0, 4});
        PacketTable damaged = avi({0, 1, 2}, {0}, false);
        damaged.packets[1].damaged = true;
        QTest::newRow("AVI read from the file") << damaged;
        QTest::newRow("presentation times") << timed({0, 3, 1, 2, -1}, {0});
        PacketTable extreme;
        extreme.statedFrames = -7;
        extreme.packets = {packet(-1, kNoTime, kNoTime, true, 0),
                           packet(std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min() + 1,
                                  std::numeric_limits<std::int64_t>::max(), false, std::numeric_limits<std::int32_t>::max()),
                           packet(0, 5, kNoTime), packet(3, kNoTime, 12)};
        extreme.listedSlots = {{std::numeric_limits<std::int64_t>::min(), 3}, {5, std::numeric_limits<std::int64_t>::max()}};
        QTest::newRow("extremes") << extreme;
    }
    void tablesRoundTripThroughTheirBytes() {
        QFETCH(PacketTable, table);
        const std::string bytes = encodePacketTable(table);
        const std::optional<PacketTable> back = decodePacketTable(bytes);
        QVERIFY(back);
        QVERIFY(*back == table);
        // Cut off anywhere: no table.
        for (std::size_t n = 0; n < bytes.size(); ++n) QVERIFY(!decodePacketTable(std::string_view(bytes).substr(0, n)));
        QVERIFY(!decodePacketTable(bytes + '\0'));
    }

    void damagedOrHostileBytesGiveNoTableOrASafeOne() {
        const std::string bytes = encodePacketTable(avi({0, 1, 2, 4, 5}, {0, 4}));
        // A packet count of 2^62 in a short file: refused before anything is made.
        std::string huge = bytes.substr(0, 7);
        huge += "\xff\xff\xff\xff\xff\xff\xff\xff\x3f";
        QVERIFY(!decodePacketTable(huge));
        // Every byte changed, and random bytes: no crash, and any table that
        // comes out numbers its frames within range.
        QRandomGenerator random(99);
        for (int round = 0; round < 3000; ++round) {
            std::string b = bytes;
            if (round < int(b.size()) * 8) b[std::size_t(round / 8)] ^= char(1 << (round % 8));
            else for (char& c : b) if (random.bounded(8) == 0) c = char(random.bounded(256));
            if (const std::optional<PacketTable> t = decodePacketTable(b)) {
                const FrameIndex index(*t);
                QVERIFY(index.frameCount() >= 0 && index.frameCount() <= (1 << 30));
                for (int n = 1; n <= std::min(index.frameCount(), 10); ++n) {
                    QVERIFY(index.keyIndexFor(n) >= 0);
                    index.chunkFor(n);
                }
            }
        }
    }

    void theMp4SampleTableGivesEachSamplesOffset() {
        // ftyp, the media data, then the movie box with a sound track and the video track.
        const QList<QPair<quint32, qint32>> ctts{{1, 512}, {2, 1536}, {1, -512}, {2, 0}};
        const QByteArray movie = box("moov", fullBox("mvhd", 0, QByteArray(96, 0)) + trak(2, 6, {}, false) +
                                                 trak(1, 6, ctts) + box("udta", QByteArray(5, 'x')));
        const QByteArray file = box("ftyp", "isom") + box("mdat", QByteArray(3000, '\x55')) + movie;
        const std::optional<Mp4Track> video = readTrack(file, 1);
        QVERIFY(video);
        QCOMPARE(video->samples, std::uint64_t{6});
        QCOMPARE(video->offsets, (std::vector<std::int32_t>{512, 1536, 1536, -512, 0, 0}));
        QVERIFY(!video->edits);
        const std::optional<Mp4Track> sound = readTrack(file, 2);
        QVERIFY(sound && sound->offsets.empty());
        QVERIFY(!readTrack(file, 3));

        // A table that counts other samples than the sizes, a fragmented
        // file, boxes cut off or larger than the file: nothing.
        QVERIFY(!readTrack(box("moov", trak(1, 7, ctts)), 1));
        QVERIFY(!readTrack(box("moov", trak(1, 6, ctts) + box("mvex", {})), 1));
        for (int n = 1; n < movie.size(); n += 7) QVERIFY(!readTrack(movie.left(n), 1));
        QByteArray lying = file;
        lying.replace(lying.size() - movie.size(), 4, be32(quint32(movie.size() + 1)));
        QVERIFY(!readTrack(lying, 1));
        QByteArray counted = box("moov", trak(1, 6, {{0xFFFFFFF0u, 1}}));
        QVERIFY(!readTrack(counted, 1));
        // Random damage never crashes.
        QRandomGenerator random(5);
        for (int round = 0; round < 2000; ++round) {
            QByteArray b = file;
            for (int i = 0; i < 4; ++i) b[int(random.bounded(b.size()))] = char(random.bounded(256));
            readTrack(b, 1);
        }
    }
};

QTEST_GUILESS_MAIN(FrameIndexTest)
#include "frame_index_test.moc"
