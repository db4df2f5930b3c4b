// The music file check: any bytes as a file in the music folder. The check
// ends, and passes whatever does not announce itself as MIDI on to the
// decoders; what it takes as whole MIDI announces at least one track.

#include "fuzz_support.h"

#include "music/media_player.h"

#include <QBuffer>

using venbrook::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    const bool broken = venbrook::isBrokenMidi(&file);
    const bool announcesMidi = bytes.startsWith("MThd");
    require(announcesMidi || !broken, "only a file announced as MIDI is judged");
    if (announcesMidi && !broken)
        require(bytes.size() >= 14 && (bytes[10] != 0 || bytes[11] != 0),
                "MIDI taken as whole announces a track");
    return 0;
}
