#pragma once
// An entry added straight to the plan file, with no planner window in between:
// what a request from outside the program (venbrook --add-entry) does.

#include "settings/text_file.h"

#include <QString>

namespace venbrook::planner {

struct FileAddition
{
    WriteResult result;
    qsizetype number = -1; // the entry's number in the file once written
};

// Appends the entry to the plan file at path as the add-date window appends
// it to the planner list, after numbering the file's entries afresh as the
// planner does when it loads them, and saves the file through the list
// file's writer. A file that exists but cannot be read is left as it is.
FileAddition addEntryToPlanFile(const QString &path, const QString &date, const QString &name,
                                const QString &description);

} // namespace venbrook::planner
