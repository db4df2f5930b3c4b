/*
 * Every add call sends its runs through startRun, which writes the breaks, line prefix or single
 * space still owed and then checks the bound; a run that does not fit is dropped whole, and the
 * builder stays full from then on.
 */
#include "webnews/text_builder.h"

namespace venbrook {

namespace {

bool isBlank(QChar c)
{
    // HTML's blanks; a no-break space stays.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

} // namespace

bool TextBuilder::startRun(qsizetype n)
{
    if (m_full)
        return false;
    int breaks = 0;
    // Newlines already at the end of the text, such as from verbatim text, count toward the owed
    // breaks, up to two; nothing is owed before the first text.
    if (!m_out.isEmpty() && m_breaks > 0) {
        int ended = 0;
        for (qsizetype i = m_out.size() - 1; i >= 0 && ended < 2 && m_out[i] == u'\n'; --i)
            ++ended;
        breaks = std::max(m_breaks - ended, 0);
    }
    const bool lineStart = breaks > 0 || atLineStart();
    const QStringView before = lineStart ? QStringView(m_prefix) : m_space ? u" " : QStringView();
    if (m_out.size() + breaks + before.size() + n > m_max) {
        m_full = true;
        return false;
    }
    m_out += QString(breaks, u'\n') + before;
    if (lineStart)
        m_prefix.clear();
    m_breaks = 0;
    m_space = false;
    return true;
}

void TextBuilder::addText(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (isBlank(text[i])) {
            m_space = true;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && !isBlank(text[end]))
            ++end;
        if (!startRun(end - i))
            return;
        m_out += text.sliced(i, end - i);
        i = end;
    }
}

void TextBuilder::addVerbatim(QStringView text)
{
    // The size is checked before CR LF pairs shrink to one LF, so the check never counts fewer
    // characters than are written.
    if (text.isEmpty() || !startRun(text.size()))
        return;
    // One kind of line break, as everywhere else in the text.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                continue;
            m_out += u'\n';
        } else {
            m_out += c;
        }
    }
}

void TextBuilder::addWord(QStringView word)
{
    if (word.isEmpty())
        return;
    // The space is owed even when no blank came before the word.
    m_space = true;
    if (startRun(word.size()))
        m_out += word;
}

} // namespace venbrook
