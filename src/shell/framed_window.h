#pragma once
// The frame every shown window shares: borderless, no taskbar button, a title
// strip that drags it, "-" and "X" corner labels, a skin picture, an optional
// hint line. A window class lists its own controls and handlers on top. The
// frame also makes the window whole for the keyboard (Tab walks its controls in
// reading order) and for a screen reader (a window named by its title strip).

#include "shell/click_label.h"
#include "shell/hint_line.h"
#include "shell/messages.h"
#include "shell/registered_window.h"
#include "shell/twips.h"

#include <QLineEdit>
#include <QPixmap>
#include <QWidget>

namespace venbrook {

class WindowRegistry;

// Every window's title strip starts 120 twips from its left and top edges;
// "-" and "X" sit at its right end, stacked above it.
inline constexpr int kTitleLeftTw = 120;
inline constexpr int kTitleTopTw = 120;
inline constexpr int kCornerTw = 255;

constexpr TwRect closeCornerTw(int titleWidthTw)
{
    return {kTitleLeftTw + titleWidthTw - kCornerTw, kTitleTopTw + 30, kCornerTw, kCornerTw};
}

// "-" 240 twips before "X".
constexpr TwRect minimizeCornerTw(int titleWidthTw, int widthTw = kCornerTw)
{
    return {closeCornerTw(titleWidthTw).x - 240, kTitleTopTw, widthTw, kCornerTw};
}

struct FrameSpec
{
    int widthTw;
    int heightTw;
    QString title;    // the title strip's caption
    int titleWidthTw; // the title strip's width; "-" and "X" sit at its right end
    const char *minimizeName;
    const char *closeName;
    int minimizeWidthTw = 255;
};

class FramedWindow : public QWidget, public RegisteredWindow
{
    Q_OBJECT
public:
    FramedWindow(WindowRegistry &registry, const FrameSpec &spec);

    // Fills the window from the settings and files; run once by the registry right after the window
    // is created.
    virtual void load() = 0;

    WindowRegistry &registry() const { return m_registry; }
    ClickLabel *titleStrip() const { return m_title; }
    ClickLabel *minimizeLabel() const { return m_minimize; }
    ClickLabel *closeLabel() const { return m_close; }
    HintLine *hintLine() const { return m_hintLine; }
    const QPixmap &skinPicture() const { return m_skin; }

    static QString creditLine();

    bool mayDropUnsaved(QWidget *over = nullptr) override;
    QRect titleStripRect() const override;

    // Every window's title strip has this name.
    static constexpr const char *kTitleStrip = "Label1";

protected:
    // Control builders; every control gets its design name as objectName.
    ClickLabel *addFaceLabel(const char *name, const QString &text, int x, int y, int w, int h);
    // A face label that acts as a push button, from the mouse, the keyboard
    // and a screen reader alike.
    ClickLabel *addButtonLabel(const char *name, const QString &text, int x, int y, int w, int h);
    ClickLabel *addHiddenLabel(const char *name, const QString &text, int x, int y, int w, int h);
    QLineEdit *addTextBox(const char *name, const QString &text, int x, int y, int w, int h);
    // A never-visible text box that holds a value for this window's handlers.
    QLineEdit *addScratchField(const char *name, int x, int y, int w, int h);
    void place(QWidget *control, const char *name, int x, int y, int w, int h);
    // Gives a box or list the name a screen reader says; the caption beside
    // it, where there is one, becomes its label and is given the same name.
    static void nameControl(QWidget *control, const QString &name, QLabel *caption = nullptr);

    // The hint line, showing its resting text until a control's hint replaces it.
    HintLine *addHintLine(const char *name, int x, int y, int w, int h);
    // What the hint line shows at rest (over the bare background, and at
    // first): text, or the credit line when text is empty. Shown at once
    // when the line rests now.
    void setRestingHint(const QString &text);
    QString restingHint() const;
    void setHint(ClickLabel *control, const QString &hint);
    void showHint(const QString &text);
    // Shows text on the hint line until the pointer next moves over this
    // window: a move over a control or the background then sets the hint as usual.
    void holdHint(const QString &text);
    // As setRestingHint, and shown at once whatever the line shows now.
    void showRestingHint(const QString &text);
    // Shows the resting text now.
    void restHint();

    // The skin rule, split where the planner windows do other work between:
    // step 1 reads the folder into the scratch field; steps 2 to 5 load the picture.
    void readSkinInto(QLineEdit *scratch);
    void applySkinFrom(const QLineEdit *scratch, const QString &bitmapName);
    void applySkin(QLineEdit *scratch, const QString &bitmapName);

    // "-" (minimize) and the title strip's drag are the same for every window.
    void minimizeWindow();
    // The save that "Save" in the unsaved-work question makes, over asker:
    // true when the work was saved. A failure is told.
    virtual bool saveAskingFirst(QWidget *asker) { return savedOrTold(asker, saveWork()); }
    // What the window system's close request does: the window's "X".
    virtual void closeRequested() = 0;
    // Whether Escape does what "X" does: in every window but the one that
    // is the program itself.
    virtual bool closesOnEscape() const { return true; }
    // A drag by the title strip has ended (the button is up).
    virtual void dragEnded() {}

    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    ClickLabel *addFaceLabel(ClickLabel::Kind kind, const char *name, const QString &text, int x,
                             int y, int w, int h);
    // A mouse move over a control with a hint, or over the background (an empty text).
    void hintFromPointer(const QString &text);
    // Tab order in reading order, and a first focus below the title row
    // unless the window chose its own.
    void orderForKeyboard();

    WindowRegistry &m_registry;
    ClickLabel *m_title = nullptr;
    ClickLabel *m_minimize = nullptr;
    ClickLabel *m_close = nullptr;
    HintLine *m_hintLine = nullptr;
    bool m_hintHeld = false;
    bool m_hintResting = false;
    QString m_restingHint;
    QPoint m_hintHeldAt;
    QPixmap m_skin;
};

} // namespace venbrook
