#pragma once
// Form9, the web news window: fetches the maker's news page and shows it as plain text.

#include "shell/form.h"

class QPlainTextEdit;

namespace venbrook {

class NewsFetcher;

class Form9 : public Form
{
    Q_OBJECT
public:
    static constexpr int kId = 9;
    // Longer lines are shown in pieces: the text box lays out each line whole.
    static constexpr qsizetype kMaxShownLineLength = 32 * 1024;

    explicit Form9(WindowRegistry &registry);

    void formLoad() override;

    void Label2_Click();  // "Get Web News"
    void Label11_Click(); // "X"

protected:
    void closeRequested() override { Label11_Click(); }

private:
    void showNews(const QString &text);
    void showFailure(const QString &reason);

    QPlainTextEdit *m_text;
    QLineEdit *m_skinField;
    NewsFetcher *m_fetcher; // Inet1
};

} // namespace venbrook
