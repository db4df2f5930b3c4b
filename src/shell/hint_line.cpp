/*
 * Shows one line of hint text, drawn cut short with a trailing "…" when it overflows the label's
 * contents less an indent on each side. Whenever the text, the size or the font changes,
 * offerWholeText works the cut out again and puts the whole text in the tooltip and accessible
 * description, but only when something was cut.
 */
#include "shell/hint_line.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace venbrook {

namespace {

// Room kept free between the text and the box's edges.
constexpr int kIndent = 3;

} // namespace

HintLine::HintLine(QWidget *parent) : ClickLabel(parent, ClickLabel::Kind::StatusLine)
{
    setIndent(kIndent);
}

void HintLine::showText(const QString &text)
{
    setText(text);
    offerWholeText();
}

QRect HintLine::textRect() const
{
    return contentsRect().adjusted(kIndent, 0, -kIndent, 0);
}

QString HintLine::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, textRect().width());
}

void HintLine::offerWholeText()
{
    // Empty when the whole text fits, so a line that fits has no tooltip and no description.
    const QString whole = shownText() == text() ? QString() : text();
    setToolTip(whole);
    setAccessibleDescription(whole);
}

void HintLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, textRect(), int(alignment()), palette(), isEnabled(),
                          shownText(), foregroundRole());
}

void HintLine::resizeEvent(QResizeEvent *event)
{
    ClickLabel::resizeEvent(event);
    offerWholeText();
}

void HintLine::changeEvent(QEvent *event)
{
    ClickLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        offerWholeText();
}

} // namespace venbrook
