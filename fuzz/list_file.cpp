// The list file (the planner's notes): any bytes read as lines; those lines
// written and read again give the same lines; the entries they hold give
// reminders only for real days and minutes.

#include "fuzz_support.h"

#include "planner/reminder_rules.h"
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
    const venbrook::planner::Schedule schedule = venbrook::planner::scheduleFrom(lines);
    for (const venbrook::planner::Reminder &r : schedule) {
        require(r.date.isValid() && (!r.time || r.time->isValid()), "a reminder names a real time");
        require(venbrook::planner::parseDateLine(r.dateLine).has_value(), "its date line reads");
    }
    return 0;
}
