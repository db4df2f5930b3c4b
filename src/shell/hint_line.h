#pragma once
// The hint line: one line of text on a face label. Text too long for it (a
// command that could not start can be any length) ends in "…"; the whole text
// is then its tooltip and accessible description.

#include "shell/click_label.h"

namespace venbrook {

class HintLine : public ClickLabel
{
    Q_OBJECT
public:
    explicit HintLine(QWidget *parent = nullptr);

    void showText(const QString &text);
    // The text as drawn: the whole text, or its start and "…".
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRect textRect() const;
    void offerWholeText();
};

} // namespace venbrook
