#pragma once
// Where a program with windows prints. On Windows such a program has no
// console: what it writes to standard output and error reaches nothing unless
// whoever started it gave it somewhere (a pipe, a file). Started from a
// console (cmd, PowerShell), it prints there instead, for as long as a
// ParentConsole lives. Elsewhere a ParentConsole does nothing.

namespace venbrook::start {

class ParentConsole
{
public:
    ParentConsole();
    ~ParentConsole();
    ParentConsole(const ParentConsole &) = delete;
    ParentConsole &operator=(const ParentConsole &) = delete;

private:
    bool m_attached = false;
};

} // namespace venbrook::start
