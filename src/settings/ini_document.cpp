/*
 * Keeps an INI file as its list of lines, parsed again on each lookup, so an edit changes or
 * inserts one line and leaves all others, comments and blank lines included, as they were.
 * fromBytes decodes the bytes and remembers their encoding and mark; findSection finds the first
 * header matching by name without regard to case, and the lines up to the next header; value and
 * setValue scan that range with keyLine; toBytes joins the lines with CR LF and encodes them
 * again.
 */
#include "settings/ini_document.h"

#include "settings/text_file.h"

namespace venbrook {

namespace {

bool isBlank(QChar c)
{
    // Only space and tab count as blanks; other whitespace stays part of names and values.
    return c == u' ' || c == u'\t';
}

QStringView trimmedBlanks(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    // For a line of only blanks, begin reaches end and the result is empty.
    return s.sliced(begin, end - begin);
}

bool isComment(QStringView trimmedLine)
{
    // Only ';' starts a comment; a line starting with '#' is read as a key line when it holds '='.
    return trimmedLine.startsWith(u';');
}

// "[name]" gives name; any other line gives nothing.
std::optional<QStringView> sectionName(QStringView line)
{
    const QStringView t = trimmedBlanks(line);
    if (!t.startsWith(u'['))
        return std::nullopt;
    // Text after the first ']' is ignored; a header without ']' takes the rest of the line, so
    // "[Option" names Option.
    qsizetype close = t.indexOf(u']');
    if (close < 0)
        close = t.size();
    return trimmedBlanks(t.sliced(1, close - 1));
}

struct KeyLine
{
    QStringView key;
    QStringView rawValue;
};

std::optional<KeyLine> keyLine(QStringView line)
{
    const QStringView t = trimmedBlanks(line);
    // A line starting with '[' is never a key line, even when it holds '='.
    if (t.isEmpty() || isComment(t) || t.startsWith(u'['))
        return std::nullopt;
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    // The key is trimmed here, the value later by unquoted: "  Skin = 'a b' " gives key Skin and
    // raw value " 'a b'", which reads as a b.
    return KeyLine{trimmedBlanks(t.first(eq)), t.sliced(eq + 1)};
}

QString unquoted(QStringView raw)
{
    QStringView v = trimmedBlanks(raw);
    // Quotes are removed only when the same quote opens and closes; a lone '"' stays as it is.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.sliced(1, v.size() - 2);
    return v.toString();
}

bool sameName(QStringView a, QStringView b)
{
    // This is why "Option" written by the skin window and "OPTION" asked for by readers name one
    // section.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniDocument::IniDocument(const QString &text) : m_lines(splitLines(text)) {}

IniDocument IniDocument::fromBytes(const QByteArray &bytes)
{
    const DecodedText decoded = decodeText(bytes);
    IniDocument doc(decoded.text);
    doc.m_encoding = decoded.encoding;
    doc.m_hadBom = decoded.hadBom;
    return doc;
}

std::optional<IniDocument::SectionRange> IniDocument::findSection(QStringView section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const auto name = sectionName(m_lines[i]);
        if (!name || !sameName(*name, section))
            continue;
        // The section runs to the end of the document unless another header follows.
        SectionRange range{i, m_lines.size()};
        for (qsizetype j = i + 1; j < m_lines.size(); ++j) {
            // Any header ends the section, even one of the same name, so keys under a repeated
            // header are never searched or changed.
            if (sectionName(m_lines[j])) {
                range.end = j;
                break;
            }
        }
        return range;
    }
    return std::nullopt;
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const
{
    const auto range = findSection(section);
    if (!range)
        return std::nullopt;
    for (qsizetype i = range->header + 1; i < range->end; ++i) {
        const auto kl = keyLine(m_lines[i]);
        if (kl && sameName(kl->key, key))
            return unquoted(kl->rawValue);
    }
    return std::nullopt;
}

void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString written = quoteIniValueIfNeeded(value);
    const auto range = findSection(section);
    if (!range) {
        // A missing section is appended with its name as given, followed by the key on the next
        // line.
        m_lines.append(u'[' + section + u']');
        m_lines.append(key + u'=' + written);
        return;
    }
    // The new key goes after the section's last non-blank line: with the header at 0, a key at 1,
    // a blank at 2 and the next header at 3, it is inserted at 2, keeping the blank line before
    // the next section.
    qsizetype lastContent = range->header;
    for (qsizetype i = range->header + 1; i < range->end; ++i) {
        const auto kl = keyLine(m_lines[i]);
        if (kl && sameName(kl->key, key)) {
            // Everything after '=' on the old line is replaced; only the key's spelling is kept.
            m_lines[i] = kl->key.toString() + u'=' + written;
            return;
        }
        if (!trimmedBlanks(m_lines[i]).isEmpty())
            lastContent = i;
    }
    m_lines.insert(lastContent + 1, key + u'=' + written);
}

QString IniDocument::toText() const
{
    QString out;
    qsizetype size = 0;
    for (const QString &line : m_lines)
        size += line.size() + 2;
    out.reserve(size);
    for (const QString &line : m_lines) {
        out += line;
        out += u"\r\n";
    }
    return out;
}

QByteArray IniDocument::toBytes() const
{
    return encodeText(toText(), m_encoding, m_hadBom);
}

QString quoteIniValueIfNeeded(const QString &value)
{
    // An empty value is written as nothing after '=', which reads back empty.
    if (value.isEmpty())
        return value;
    const bool blankAtEdge = isBlank(value.front()) || isBlank(value.back());
    const QChar first = value.front();
    const bool looksQuoted =
        value.size() >= 2 && (first == u'"' || first == u'\'') && value.back() == first;
    // " a" is written as "\" a\"" and 'x' in quotes as "\"'x'\"": the reader's trimming and
    // unquoting then remove only the added pair.
    if (blankAtEdge || looksQuoted)
        return u'"' + value + u'"';
    return value;
}

} // namespace venbrook
