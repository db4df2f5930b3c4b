// The list file (the planner's notes): any bytes read as lines; those lines
// written and read again give the same lines.

#include "fuzz_support.h"

#include "settings/list_file.h"

using venbrook::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = venbrook::listFileLines(file);
    const QByteArray written = venbrook::listFileBytes(lines);
    require(venbrook::listFileLines(written) == lines, "saved lines read back exactly");
    // Saved lines are what the planner writes: saving them again changes nothing.
    require(venbrook::listFileBytes(venbrook::listFileLines(written)) == written,
            "a saved file saves to the same bytes");
    return 0;
}
