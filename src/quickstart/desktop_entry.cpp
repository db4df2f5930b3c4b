/*
 * Turns the bytes of one desktop file into an Entry. It decodes UTF-8, then walks the lines,
 * checking every group header and key=value pair, while takeKey gathers the deciding keys of the
 * [Desktop Entry] group into a Keys record. Only once the whole file has been read are the
 * decisions made, in a fixed order: Hidden, Type, NoDisplay, OnlyShowIn and NotShowIn, then Name
 * and Exec, then the program lookups. execWords removes Exec's field codes before splitting it
 * into words, and localeKeys gives the best-first list that takeKey ranks localized names by.
 */
#include "quickstart/desktop_entry.h"

#include "quickstart/command_words.h"

#include <QStringDecoder>

#include <limits>

namespace venbrook::apps {

namespace {

// A value of type string: \s, \n, \t, \r and \\ are undone; any other
// backslash stays with its character, for Exec's own quoting to read.
QString unescaped(QStringView value)
{
    // With no backslash there is nothing to undo, so the value is returned as a copy without
    // building a new string.
    if (!value.contains(u'\\'))
        return value.toString();
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        // The ++i consumes the escaped character, so "a\sb" gives "a b", while "\$" stays "\$" for
        // execWords to read.
        switch (value[++i].unicode()) {
        case u's':
            out += u' ';
            break;
        case u'n':
            out += u'\n';
            break;
        case u't':
            out += u'\t';
            break;
        case u'r':
            out += u'\r';
            break;
        case u'\\':
            out += u'\\';
            break;
        default:
            out += u'\\';
            out += value[i];
        }
    }
    return out;
}

// The items of a list value: separated by ";", where "\;" is a semicolon.
QStringList listItems(QStringView value)
{
    QStringList items;
    QString item;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // "\;" becomes a plain semicolon before the item is unescaped, so "a\;b;c" gives the items
        // "a;b" and "c".
        if (value[i] == u'\\' && i + 1 < value.size() && value[i + 1] == u';') {
            item += u';';
            ++i;
        } else if (value[i] == u';') {
            // Empty items are dropped, so ";;a;" gives only "a", and a closing semicolon needs no
            // special case.
            if (!item.isEmpty())
                items.append(unescaped(item));
            item.clear();
        } else {
            item += value[i];
        }
    }
    if (!item.isEmpty())
        items.append(unescaped(item));
    return items;
}

bool isTrue(QStringView value)
{
    return value == u"true" || value == u"1";
}

bool isKeyChar(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           c == u'-';
}

bool isLocaleChar(QChar c)
{
    return isKeyChar(c) || c == u'_' || c == u'.' || c == u'@';
}

// A key as "Name" or "Name[de_DE]": its name and its locale, or nothing.
std::optional<std::pair<QStringView, QStringView>> splitKey(QStringView key)
{
    QStringView locale;
    const qsizetype open = key.indexOf(u'[');
    if (open >= 0) {
        // open + 2 >= size rejects an empty "Name[]". For "Name[de]", open is 4 and size is 8, so
        // the locale is the 2 characters from index 5: "de".
        if (!key.endsWith(u']') || open + 2 >= key.size())
            return std::nullopt;
        locale = key.sliced(open + 1, key.size() - open - 2);
        key = key.first(open);
        for (const QChar c : locale)
            if (!isLocaleChar(c))
                return std::nullopt;
    }
    // A key with nothing before its "[", such as "[de]=x", has no name and is rejected.
    if (key.isEmpty())
        return std::nullopt;
    for (const QChar c : key)
        if (!isKeyChar(c))
            return std::nullopt;
    return std::pair{key, locale};
}

bool validGroupName(QStringView name)
{
    // "[]" gives an empty name, which is rejected after the loop, as is any name holding a bracket
    // or a control character.
    for (const QChar c : name)
        if (c == u'[' || c == u']' || c.category() == QChar::Other_Control)
            return false;
    return !name.isEmpty();
}

bool anyDesktopIn(const QStringList &listed, const QStringList &desktops)
{
    // Desktop names are compared without regard to case, so "gnome" in a list matches "GNOME" in
    // XDG_CURRENT_DESKTOP.
    for (const QString &desktop : desktops)
        if (listed.contains(desktop, Qt::CaseInsensitive))
            return true;
    return false;
}

// A name on one line, as a menu shows it.
QString oneLine(QString text)
{
    // Tabs and line breaks become spaces first, so that simplified() can collapse each run of them
    // and trim both ends.
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = u' ';
    return text.simplified();
}

bool isFieldCode(QChar c)
{
    // "%" itself is not listed: execWords reads "%%" on its own before it asks this.
    return QStringView(u"fFuUdDnNickvm").contains(c);
}

Entry broken(const QString &why)
{
    return {EntryKind::Broken, {}, why};
}

Entry left(const QString &why)
{
    return {EntryKind::Left, {}, why};
}

// What the [Desktop Entry] group says, of the keys that decide.
struct Keys
{
    QString type;
    QString name;
    // The maximum means that no Name has been taken yet, so the first acceptable one always wins.
    int nameRank = std::numeric_limits<int>::max(); // 0 for the best locale, and so on
    std::optional<QString> exec;
    QString tryExec;
    QString icon;
    QStringList onlyShowIn;
    QStringList notShowIn;
    bool hidden = false;
    bool noDisplay = false;
    bool terminal = false;
};

void takeKey(Keys &keys, QStringView key, QStringView locale, QStringView value,
             const QStringList &localeKeys)
{
    if (key == u"Name") {
        // The default name ranks below every locale the user reads.
        int rank = -1;
        if (locale.isEmpty())
            rank = int(localeKeys.size());
        for (int i = 0; i < localeKeys.size() && rank < 0; ++i)
            if (localeKeys[i] == locale)
                rank = i;
        if (rank >= 0 && rank <= keys.nameRank) {
            keys.name = unescaped(value);
            keys.nameRank = rank;
        }
        return;
    }
    // Localized forms of every other key are skipped, so Exec[de] cannot change the command.
    if (!locale.isEmpty())
        return; // only names are read in the user's language
    if (key == u"Type")
        keys.type = unescaped(value);
    else if (key == u"Exec")
        keys.exec = unescaped(value);
    else if (key == u"TryExec")
        keys.tryExec = unescaped(value);
    else if (key == u"Icon")
        keys.icon = unescaped(value).trimmed();
    else if (key == u"OnlyShowIn")
        keys.onlyShowIn = listItems(value);
    else if (key == u"NotShowIn")
        keys.notShowIn = listItems(value);
    else if (key == u"Hidden")
        keys.hidden = isTrue(value);
    else if (key == u"NoDisplay")
        keys.noDisplay = isTrue(value);
    else if (key == u"Terminal")
        keys.terminal = isTrue(value);
}

} // namespace

// The modifier is cut off first and the codeset dropped next, before the country is split off. So
// "de_DE.UTF-8" gives de_DE and de, and "de@euro" gives de@euro and de.
QStringList localeKeys(const QString &locale)
{
    QString rest = locale;
    QString modifier;
    if (const qsizetype at = rest.indexOf(u'@'); at >= 0) {
        modifier = rest.sliced(at + 1);
        rest.truncate(at);
    }
    if (const qsizetype dot = rest.indexOf(u'.'); dot >= 0)
        rest.truncate(dot);
    QString country;
    if (const qsizetype underscore = rest.indexOf(u'_'); underscore >= 0) {
        country = rest.sliced(underscore + 1);
        rest.truncate(underscore);
    }
    const QString &language = rest;
    // With no list, takeKey ranks only the default Name, at 0.
    if (language.isEmpty() || language == u"C" || language == u"POSIX")
        return {};
    QStringList keys;
    if (!country.isEmpty() && !modifier.isEmpty())
        keys << language + u'_' + country + u'@' + modifier;
    if (!country.isEmpty())
        keys << language + u'_' + country;
    if (!modifier.isEmpty())
        keys << language + u'@' + modifier;
    keys << language;
    return keys;
}

std::optional<QStringList> execWords(const QString &exec)
{
    // Field codes first, as launchers expand them before they split the line.
    QString line;
    line.reserve(exec.size());
    // A field code is dropped whole, leaving nothing in its place: "app %U" becomes "app ", which
    // splits into just ["app"].
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] != u'%') {
            line += exec[i];
            continue;
        }
        if (++i == exec.size())
            return std::nullopt;
        if (exec[i] == u'%')
            line += u'%';
        else if (!isFieldCode(exec[i]))
            return std::nullopt;
    }

    QStringList words;
    QString word;
    bool inWord = false;
    // Quotes are consumed up to their closing mark inside one step, so whitespace ends a word only
    // outside them. inWord lets a bare "" make an empty word, which the check below then rejects.
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == u'"') {
            for (++i;; ++i) {
                if (i == line.size())
                    return std::nullopt;
                if (line[i] == u'"')
                    break;
                // Only these four characters can be escaped inside double quotes; any other
                // backslash is kept, so "a\b" in quotes gives a\b.
                if (line[i] == u'\\' && i + 1 < line.size() &&
                    QStringView(u"\"`$\\").contains(line[i + 1]))
                    ++i;
                word += line[i];
            }
        } else if (c == u'\'') {
            // Inside single quotes nothing is escaped; the text up to the next single quote is
            // taken as it stands.
            const qsizetype close = line.indexOf(u'\'', i + 1);
            if (close < 0)
                return std::nullopt;
            word += QStringView(line).sliced(i + 1, close - i - 1);
            i = close;
        } else if (c == u'\\') {
            // A backslash at the very end escapes nothing, so the whole value is refused.
            if (++i == line.size())
                return std::nullopt;
            word += line[i];
        } else {
            word += c;
        }
    }
    if (inWord)
        words.append(word);

    // Flatpak's exports wrap the files they forward in "@@u %U @@": with the
    // field code gone, an empty pair is left, which says nothing.
    for (qsizetype i = 0; i + 1 < words.size();) {
        if ((words[i] == u"@@u" || words[i] == u"@@") && words[i + 1] == u"@@")
            words.remove(i, 2);
        else
            ++i;
    }
    if (words.isEmpty())
        return std::nullopt;
    // An empty word comes from quotes with nothing between them; a line break can come from
    // quoting a value whose "\n" was undone by unescaped.
    for (const QString &w : std::as_const(words))
        if (w.isEmpty() || w.contains(u'\n') || w.contains(u'\r'))
            return std::nullopt;
    return words;
}

Entry readDesktopEntry(const QByteArray &bytes, const EntryContext &context)
{
    // Stateless: a character cut off at the end is an error, not left for later.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return broken(QStringLiteral("not UTF-8"));

    enum class Group { None, Entry, Other };
    Group group = Group::None;
    Keys keys;
    qsizetype lineNumber = 0;
    // A line ending in "\r\n" loses its "\r" to trimmed(), so files with Windows line ends read
    // the same.
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        ++lineNumber;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']') || !validGroupName(line.sliced(1, line.size() - 2)))
                return broken(QStringLiteral("line %1 is no group header").arg(lineNumber));
            const bool isEntry = line == u"[Desktop Entry]";
            // Only the first group may be [Desktop Entry], and only once; any other groups may
            // follow it.
            if (group == Group::None && !isEntry)
                return broken(QStringLiteral("it does not begin with [Desktop Entry]"));
            if (group != Group::None && isEntry)
                return broken(QStringLiteral("it holds [Desktop Entry] twice"));
            group = isEntry ? Group::Entry : Group::Other;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // This rejects "=value", a line with no "=", and a key that comes before any group.
        if (group == Group::None || equals <= 0)
            return broken(QStringLiteral("line %1 is no key=value pair").arg(lineNumber));
        const auto key = splitKey(line.first(equals).trimmed());
        if (!key)
            return broken(QStringLiteral("line %1 has no valid key").arg(lineNumber));
        // Keys in any other group are still checked for valid syntax but are otherwise ignored.
        if (group == Group::Entry)
            takeKey(keys, key->first, key->second, line.sliced(equals + 1).trimmed(),
                    context.localeKeys);
    }
    // A file with only blank lines and comments reaches here.
    if (group == Group::None)
        return broken(QStringLiteral("it holds no [Desktop Entry] group"));

    // Hidden is checked before Type, so a deleted entry with no Type is Left rather than Broken.
    if (keys.hidden)
        return left(QStringLiteral("Hidden: deleted"));
    if (keys.type.isEmpty())
        return broken(QStringLiteral("it has no Type"));
    if (keys.type != u"Application")
        return left(QStringLiteral("not an application"));
    if (keys.noDisplay)
        return left(QStringLiteral("NoDisplay: not for menus"));
    // An empty OnlyShowIn means every desktop.
    if (!keys.onlyShowIn.isEmpty() && !anyDesktopIn(keys.onlyShowIn, context.currentDesktops))
        return left(QStringLiteral("OnlyShowIn names other desktops"));
    if (anyDesktopIn(keys.notShowIn, context.currentDesktops))
        return left(QStringLiteral("NotShowIn names this desktop"));

    // Name and Exec are checked only after the visibility keys, so an entry hidden on this desktop
    // that lacks them is Left, not Broken.
    const QString name = oneLine(keys.name);
    if (name.isEmpty())
        return broken(QStringLiteral("it has no Name"));
    if (!keys.exec)
        return broken(QStringLiteral("it has no Exec"));
    std::optional<QStringList> words = execWords(*keys.exec);
    if (!words)
        return broken(QStringLiteral("its Exec cannot be read as a command"));

    // With no programFound set, every program counts as found.
    const auto found = [&context](const QString &program) {
        return !context.programFound || context.programFound(program);
    };
    if (!keys.tryExec.isEmpty() && !found(keys.tryExec))
        return left(QStringLiteral("TryExec names no program here"));
    // Exec's first word is checked before the terminal words go in front of it, so the terminal
    // program is never looked up here.
    if (!found(words->first()))
        return left(QStringLiteral("Exec names no program here"));
    // For example, ["vim"] becomes ["x-terminal-emulator", "-e", "vim"].
    if (keys.terminal) {
        if (context.terminal.isEmpty())
            return left(QStringLiteral("it runs in a terminal, and there is none"));
        *words = context.terminal + *words;
    }
    // The id is left empty; the listing fills it in from the file's place in the folders.
    return {EntryKind::Shown, Application{{}, name, keys.icon, commandLineOf(*words)}, {}};
}

} // namespace venbrook::apps
