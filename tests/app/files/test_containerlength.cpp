/*
 * Builds small MP4, AVI and Matroska byte strings in memory, writes each to a temporary file and
 * compares what containerLength reports with the expected answer. The helpers encode sizes in the
 * byte order each format uses, so a row can state a correct, missing or impossible size. Each row
 * carries two expectations: whether a total length is declared, and whether the file ends before
 * it. The file's real size is checked as well, in every case.
 */
#include "ContainerLength.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstdint>

namespace {

// Writes the lowest given number of bytes, highest first, and drops anything above them:
// bigEndian(24, 4) gives 00 00 00 18.
QByteArray bigEndian(std::uint64_t value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// RIFF sizes are stored lowest byte first: 104 becomes 68 00 00 00.
QByteArray littleEndian32(std::uint32_t value)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// An MP4 box of the given type holding payload bytes of zeros.
QByteArray box(const char* type, int payload)
{
    // An MP4 box size counts its own 8 header bytes, so a payload of 16 is written as 24.
    return bigEndian(static_cast<std::uint64_t>(8 + payload), 4) + type + QByteArray(payload, '\0');
}

} // namespace

// The length a container declares, read from the bytes of small files built
// here: whole files, files cut short, and sizes that a damaged or hostile
// file may carry.
class TestContainerLength : public QObject
{
    Q_OBJECT

private slots:
    void declaredLength_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("declared");
        QTest::addColumn<bool>("cutShort");

        // The boxes take 24 + 48 + 408 = 480 bytes. The media box starts at offset 72, so the cut
        // at 200 falls inside it.
        const QByteArray mp4 = box("ftyp", 16) + box("moov", 40) + box("mdat", 400);
        QTest::newRow("whole mp4") << mp4 << true << false;
        QTest::newRow("mp4 cut in its media") << mp4.left(200) << true << true;
        QTest::newRow("mp4 media to the end")
            << (box("ftyp", 16) + bigEndian(0, 4) + "mdat" + QByteArray(300, '\0')) << true
            << false;
        // A 64-bit size that brings the offset back round to the start of
        // the file must not be followed for ever.
        const QByteArray wrapping = box("ftyp", 16) + bigEndian(1, 4) + "mdat" +
                                    bigEndian(0ULL - 24ULL, 8) + QByteArray(64, '\0');
        // Size 1 means that a 64-bit size follows the type. The box starts at offset 24, and 24 +
        // (2^64 - 24) wraps to 0.
        QTest::newRow("mp4 size wrapping round") << wrapping << false << false;
        // A size of 4 cannot even cover the 8 header bytes, so no length can be taken from it.
        QTest::newRow("mp4 size below its header")
            << (box("ftyp", 16) + bigEndian(4, 4) + "mdat") << false << false;

        // The RIFF size leaves out the 8 bytes before it ends: 104 declared plus 8 makes the 112
        // bytes of the file.
        const QByteArray avi = "RIFF" + littleEndian32(4 + 100) + "AVI " + QByteArray(100, '\0');
        QTest::newRow("whole avi") << avi << true << false;
        QTest::newRow("avi cut short") << avi.left(60) << true << true;
        QTest::newRow("avi never finished")
            << ("RIFF" + littleEndian32(0) + "AVI " + QByteArray(100, '\0')) << false << false;

        // In a one-byte EBML length the top bit marks the width and the other seven hold the
        // value, so 0x80 | 4 means 4. This header takes 9 bytes and the segment 105, 114 in all.
        const QByteArray ebmlHeader =
            bigEndian(0x1A45DFA3u, 4) + bigEndian(0x80 | 4, 1) + QByteArray(4, '\0');
        const QByteArray mkv = ebmlHeader + bigEndian(0x18538067u, 4) + bigEndian(0x80 | 100, 1) +
                               QByteArray(100, '\0');
        QTest::newRow("whole mkv") << mkv << true << false;
        QTest::newRow("mkv cut short") << mkv.left(50) << true << true;
        // With all seven value bits set, 0xFF is the reserved code for an unknown size.
        QTest::newRow("mkv of unknown size")
            << (ebmlHeader + bigEndian(0x18538067u, 4) + bigEndian(0xFF, 1) + QByteArray(100, '\0'))
            << false << false;

        QTest::newRow("empty file") << QByteArray() << false << false;
        QTest::newRow("not a container") << QByteArray(64, 'x') << false << false;
    }

    void declaredLength()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, declared);
        QFETCH(bool, cutShort);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("clip");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        // Closing flushes the buffered bytes; the length is then read through the path, not
        // through this object.
        file.close();

        const ContainerLength length = containerLength(QFile::encodeName(path).toStdString());
        QCOMPARE(length.fileBytes, static_cast<std::uint64_t>(bytes.size()));
        QCOMPARE(length.declared, declared);
        // Rows that declare no length expect false here too, since there is nothing to measure the
        // file against.
        QCOMPARE(length.cutShort(), cutShort);
    }
};

QTEST_GUILESS_MAIN(TestContainerLength)
#include "test_containerlength.moc"
