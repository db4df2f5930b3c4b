// A desktop entry (an application's .desktop file, from any package or any
// user): any bytes read as an entry. One that is shown has a name on one
// line and a command that a settings file can store and that the launcher
// splits back into exactly the words the entry's Exec gives.

#include "fuzz_support.h"

#include "quickstart/command_words.h"
#include "quickstart/desktop_entry.h"
#include "quickstart/slot_store.h"

using venbrook::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace venbrook::apps;
    static const EntryContext context{
        localeKeys(QStringLiteral("de_DE.UTF-8")),
        {QStringLiteral("XFCE")},
        [](const QString &program) { return !program.startsWith(u'x'); },
        {QStringLiteral("x-terminal-emulator"), QStringLiteral("-e")}};
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Entry entry = readDesktopEntry(bytes, context);
    if (entry.kind != EntryKind::Shown) {
        require(entry.application.command.isEmpty(), "nothing half-read is handed on");
        return 0;
    }
    const Application &app = entry.application;
    require(!app.name.isEmpty(), "a shown entry has a name");
    for (const QChar c : app.name)
        require(c.category() != QChar::Other_Control, "the name is on one line");
    require(!app.command.contains(u'\n') && !app.command.contains(u'\r'),
            "the command can be stored");
    const QStringList words = venbrook::splitCommandLine(app.command).words;
    require(!words.isEmpty() && !words.first().isEmpty(), "the command names a program");
    require(venbrook::commandLineOf(words) == app.command, "the command is written one way");

    // The Exec reader alone, on the whole text: what it accepts survives the launcher.
    if (const std::optional<QStringList> read = execWords(QString::fromUtf8(bytes))) {
        require(venbrook::splitCommandLine(venbrook::commandLineOf(*read)).words == *read,
                "the launcher gets the entry's words");
    }
    return 0;
}
