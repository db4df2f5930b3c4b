/*
 * Reads the plan file, renumbers its entries, appends the new one and writes the lines back; the
 * entry's number is returned only when the write succeeds, otherwise -1.
 */
#include "planner/add_to_plan_file.h"

#include "planner/planner_list.h"
#include "settings/list_file.h"

namespace venbrook::planner {

FileAddition addEntryToPlanFile(const QString &path, const QString &date, const QString &name,
                                const QString &description)
{
    QStringList lines = readListFile(path);
    renumber(lines);
    const qsizetype number = addEntry(lines, date, name, description);
    WriteResult result = writeListFile(path, lines);
    return {result, result ? number : -1};
}

} // namespace venbrook::planner
