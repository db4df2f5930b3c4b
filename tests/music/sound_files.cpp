/*
 * Makes the sound files the tests play, either by writing WAV and MIDI bytes directly or by
 * running sox and opusenc, and reads back what SDL's disk audio driver writes. DiskAudio saves the
 * two SDL environment variables when it is built, points the driver at a numbered file in its own
 * temporary folder, and puts the variables back when it is destroyed. Its frame queries read the
 * whole output file again on every call and treat it as 16-bit little-endian stereo, four bytes
 * per frame.
 */
#include "sound_files.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtCore/qtestsupport_core.h>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace venbrook::test {

namespace {

// Below this a 16-bit sample counts as silence (about -40 dB).
constexpr int kLoud = 300;

void putLe16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

// Writes the low half first, so 0x00011234 becomes the bytes 34 12 01 00, which is the order RIFF
// expects.
void putLe32(QByteArray &out, quint32 v)
{
    putLe16(out, quint16(v & 0xffff));
    putLe16(out, quint16(v >> 16));
}

// Writes the most significant byte first, which is the order MIDI headers use.
void putBe16(QByteArray &out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xff));
}

void putBe32(QByteArray &out, quint32 v)
{
    putBe16(out, quint16(v >> 16));
    putBe16(out, quint16(v & 0xffff));
}

bool save(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

QString writeToneWav(const QString &path, double toneSeconds, double silenceSeconds)
{
    // Frame counts are truncated, so 0.2 s gives 8820 frames.
    const int toneFrames = int(toneSeconds * kFramesPerSecond);
    const int frames = toneFrames + int(silenceSeconds * kFramesPerSecond);
    QByteArray data;
    data.reserve(frames * 4);
    for (int i = 0; i < frames; ++i) {
        const double s =
            i < toneFrames ? std::sin(2 * std::numbers::pi * 440.0 * i / kFramesPerSecond) : 0.0;
        // An amplitude of 16000 out of 32767 lies far above kLoud. Going through qint16 keeps the
        // two's-complement bits of negative samples.
        const auto v = quint16(qint16(s * 16000));
        putLe16(data, v);
        // The same sample goes to the left and the right channel.
        putLe16(data, v);
    }
    QByteArray out("RIFF");
    // The RIFF size counts everything after its first 8 bytes: 36 header bytes plus the sample
    // data.
    putLe32(out, quint32(36 + data.size()));
    out.append("WAVEfmt ");
    // The fmt chunk is 16 bytes: format 1, two channels, the rate, a byte rate of 44100 * 4 =
    // 176400, a block align of 4 and 16 bits per sample.
    putLe32(out, 16);
    putLe16(out, 1); // PCM
    putLe16(out, 2);
    putLe32(out, kFramesPerSecond);
    putLe32(out, kFramesPerSecond * 4);
    putLe16(out, 4);
    putLe16(out, 16);
    out.append("data");
    putLe32(out, quint32(data.size()));
    out.append(data);
    return save(path, out) ? path : QString();
}

QString writeToneMp3(const QString &path, double toneSeconds)
{
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
               QStringLiteral("-c"), QStringLiteral("2"), path, QStringLiteral("synth"),
               QString::number(toneSeconds), QStringLiteral("sine"), QStringLiteral("440"),
               QStringLiteral("vol"), QStringLiteral("0.5")});
    // A timeout, a crash or a non-zero exit code all give the empty text.
    if (!sox.waitForFinished(20000) || sox.exitStatus() != QProcess::NormalExit ||
        sox.exitCode() != 0)
        return {};
    // A zero-size or missing output also counts as a failure.
    return QFileInfo(path).size() > 0 ? path : QString();
}

namespace {

bool runTool(const QString &program, const QStringList &args)
{
    QProcess tool;
    tool.start(program, args);
    return tool.waitForFinished(20000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

} // namespace

QString writeToneEncoded(const QString &path, double toneSeconds, const QString &title)
{
    // A case-insensitive check, so ".OPUS" also takes the two-step path.
    const bool opus = path.endsWith(QStringLiteral(".opus"), Qt::CaseInsensitive);
    // opusenc reads WAV; sox writes FLAC and Ogg Vorbis itself.
    const QString soxOut = opus ? path + QStringLiteral(".wav") : path;
    QStringList soxArgs{QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                        QStringLiteral("-c"), QStringLiteral("2"),  QStringLiteral("-b"),
                        QStringLiteral("16")};
    // For Opus, the title goes in through opusenc's --title instead, because the intermediate WAV
    // carries no tags.
    if (!title.isEmpty() && !opus)
        soxArgs << QStringLiteral("--comment") << QStringLiteral("TITLE=") + title;
    soxArgs << soxOut << QStringLiteral("synth") << QString::number(toneSeconds)
            << QStringLiteral("sine") << QStringLiteral("440") << QStringLiteral("vol")
            << QStringLiteral("0.5");
    if (!runTool(QStringLiteral("sox"), soxArgs))
        return {};
    if (opus) {
        QStringList encArgs{QStringLiteral("--quiet")};
        if (!title.isEmpty())
            encArgs << QStringLiteral("--title") << title;
        encArgs << soxOut << path;
        const bool made = runTool(QStringLiteral("opusenc"), encArgs);
        // The intermediate WAV is removed whether or not encoding worked.
        QFile::remove(soxOut);
        if (!made)
            return {};
    }
    return QFileInfo(path).size() > 0 ? path : QString();
}

QString writeMidi(const QString &path, double seconds)
{
    // Format 0, 480 ticks per quarter note at the default 120 bpm: 960 ticks a second.
    constexpr int ticksPerSecond = 960;
    // Two notes per second, and at least one: 0.5 s gives one note of 480 ticks, and 2 s gives
    // four notes of 480 ticks each.
    const int notes = std::max(1, int(seconds * 2));
    const int noteTicks = int(seconds * ticksPerSecond) / notes;
    QByteArray track;
    // Delta 0, then a program change to program 0 on the first channel.
    track.append("\x00\xC0\x00", 3); // piano
    for (int n = 0; n < notes; ++n) {
        // Keys run 60, 62, … 74, then repeat.
        const char key = char(60 + (n % 8) * 2);
        // A note-on at delta 0 with velocity 0x70.
        track.append('\x00');
        track.append('\x90');
        track.append(key);
        track.append('\x70');
        // Delta time as a variable-length number (two bytes are enough here).
        track.append(char(0x80 | ((noteTicks >> 7) & 0x7f)));
        track.append(char(noteTicks & 0x7f));
        // A note-off after that delay, with release velocity 0x40.
        track.append('\x80');
        track.append(key);
        track.append('\x40');
    }
    // The end-of-track meta event, with delta 0.
    track.append("\x00\xFF\x2F\x00", 4);

    QByteArray out("MThd");
    // The header is 6 bytes long: format 0, one track, 480 ticks per quarter note.
    putBe32(out, 6);
    putBe16(out, 0);
    putBe16(out, 1);
    putBe16(out, 480);
    out.append("MTrk");
    putBe32(out, quint32(track.size()));
    out.append(track);
    return save(path, out) ? path : QString();
}

namespace {

void restoreEnv(const char *name, const std::optional<QByteArray> &old)
{
    if (old)
        qputenv(name, *old);
    else
        qunsetenv(name);
}

// Returns nullopt only when the variable is unset, so a variable that was set but empty is
// restored as empty, not removed.
std::optional<QByteArray> saveEnv(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name);
}

} // namespace

DiskAudio::DiskAudio()
{
    // Saved before being overridden, so the destructor can restore the caller's values.
    m_oldDriver = saveEnv("SDL_AUDIODRIVER");
    m_oldFile = saveEnv("SDL_DISKAUDIOFILE");
    qputenv("SDL_AUDIODRIVER", "disk");
    nextFile();
}

void DiskAudio::nextFile()
{
    // Produces output1.raw, output2.raw and so on, each a new file. SDL reads the variable only
    // when the output opens.
    m_file = m_dir.filePath(QStringLiteral("output%1.raw").arg(++m_files));
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(m_file));
}

DiskAudio::~DiskAudio()
{
    restoreEnv("SDL_AUDIODRIVER", m_oldDriver);
    restoreEnv("SDL_DISKAUDIOFILE", m_oldFile);
}

qint64 DiskAudio::size() const
{
    return QFileInfo(m_file).size();
}

bool DiskAudio::isHeldOpen() const
{
#ifdef Q_OS_WIN
    // SDL opens it for itself alone: while it has it, nobody else can.
    QFile f(m_file);
    // On Windows, a file that exists but cannot be opened is taken as held.
    return f.exists() && !f.open(QIODevice::ReadOnly);
#else
    // canonicalFilePath is empty for a file that does not exist yet, and the isEmpty check then
    // keeps the answer false.
    const QString target = QFileInfo(m_file).canonicalFilePath();
    const QFileInfoList fds = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System);
    for (const QFileInfo &fd : fds)
        if (!target.isEmpty() && fd.symLinkTarget() == target)
            return true;
    return false;
#endif
}

bool DiskAudio::waitForMore(qint64 more, int timeoutMs) const
{
    // The target is relative to the frames present now. qWaitFor processes events while it polls.
    const qint64 target = frames() + more;
    return QTest::qWaitFor([&] { return frames() >= target; }, timeoutMs);
}

QByteArray DiskAudio::samples() const
{
    QFile f(m_file);
    // An unreadable or missing file reads as empty, so every count is 0 and every index is -1.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

namespace {

bool loudAt(const QByteArray &bytes, qint64 frame)
{
    // Callers pass only frame < size / 4, so all four bytes of the frame are present.
    const char *p = bytes.constData() + frame * 4;
    const qint16 left = qFromLittleEndian<qint16>(p);
    const qint16 right = qFromLittleEndian<qint16>(p + 2);
    // A frame counts as loud when either channel passes kLoud.
    return std::abs(int(left)) > kLoud || std::abs(int(right)) > kLoud;
}

} // namespace

qint64 DiskAudio::loudFrames() const
{
    const QByteArray bytes = samples();
    qint64 n = 0;
    // A trailing partial frame is ignored.
    for (qint64 i = 0; i < bytes.size() / 4; ++i)
        n += loudAt(bytes, i) ? 1 : 0;
    return n;
}

qint64 DiskAudio::lastLoudFrame() const
{
    const QByteArray bytes = samples();
    for (qint64 i = bytes.size() / 4 - 1; i >= 0; --i)
        if (loudAt(bytes, i))
            return i;
    return -1;
}

qint64 DiskAudio::firstLoudFrameFrom(qint64 from) const
{
    const QByteArray bytes = samples();
    // A negative from is treated as 0.
    for (qint64 i = std::max<qint64>(from, 0); i < bytes.size() / 4; ++i)
        if (loudAt(bytes, i))
            return i;
    return -1;
}

} // namespace venbrook::test
