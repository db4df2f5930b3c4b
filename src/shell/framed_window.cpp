#include "shell/framed_window.h"

#include "settings/folder_settings.h"
#include "shell/skin.h"
#include "shell/window_registry.h"
#include "windowing/minimizer.h"
#include "windowing/window_drag.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace venbrook {

namespace {

void styleFaceLabel(QLabel *label, Qt::Alignment alignment)
{
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setLineWidth(1);
    label->setAutoFillBackground(true);
    // The system's window background and window text colours.
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Text));
    label->setPalette(pal);
}

ClickLabel *makeCornerLabel(QWidget *parent, const char *name, TwRect at, const QString &text,
                            const QString &spokenName)
{
    auto *label = new ClickLabel(parent, ClickLabel::Kind::Button);
    label->setObjectName(QLatin1StringView(name));
    label->setText(text);
    label->setAccessibleName(spokenName);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setGeometry(twRect(at));
    return label;
}

// "-" and "X" lie at different heights; centred on the rows both cover,
// their text shares one baseline.
void setOnOneBaseline(QLabel *a, QLabel *b)
{
    const int top = qMax(a->geometry().top(), b->geometry().top());
    const int bottom = qMin(a->geometry().bottom(), b->geometry().bottom());
    if (top > bottom)
        return;
    for (QLabel *label : {a, b}) {
        const QRect r = label->geometry();
        label->setContentsMargins(0, top - r.top(), 0, r.bottom() - bottom);
    }
}

// The controls as they are read: rows from the top, each from the left. A
// control that starts above the bottom of a row's first control is in its row.
QList<QWidget *> readingOrder(QList<QWidget *> controls)
{
    std::stable_sort(controls.begin(), controls.end(),
                     [](const QWidget *a, const QWidget *b) { return a->y() < b->y(); });
    for (auto row = controls.begin(); row != controls.end();) {
        const int bottom = (*row)->geometry().bottom();
        const auto next = std::find_if(row, controls.end(),
                                       [bottom](const QWidget *w) { return w->y() > bottom; });
        std::stable_sort(row, next,
                         [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
        row = next;
    }
    return controls;
}

// A window to a screen reader, named by its title; a plain widget would be a
// nameless "filler".
QAccessibleInterface *accessibleForm(const QString &className, QObject *object)
{
    if (className != QLatin1StringView(FramedWindow::staticMetaObject.className()))
        return nullptr;
    auto *form = qobject_cast<QWidget *>(object);
    return form ? new QAccessibleWidget(form, QAccessible::Window) : nullptr;
}

} // namespace

FramedWindow::FramedWindow(WindowRegistry &registry, const FrameSpec &spec) : m_registry(registry)
{
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleForm);
        return true;
    }();
    Q_UNUSED(accessible);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // As the title strip says, so the window list and a screen reader tell
    // the windows apart.
    setWindowTitle(spec.title);
    setFixedSize(twSize(spec.widthTw, spec.heightTw));

    m_title = addFaceLabel(kTitleStrip, spec.title, kTitleLeftTw, kTitleTopTw, spec.titleWidthTw,
                           kCornerTw);
    setProperty(Minimizer::kCaptionProperty, m_title->text());
    m_minimize = makeCornerLabel(this, spec.minimizeName,
                                 minimizeCornerTw(spec.titleWidthTw, spec.minimizeWidthTw),
                                 QStringLiteral("-"), QStringLiteral("Minimize"));
    m_close = makeCornerLabel(this, spec.closeName, closeCornerTw(spec.titleWidthTw),
                              QStringLiteral("X"), QStringLiteral("Close"));
    setOnOneBaseline(m_minimize, m_close);

    connect(m_title, &ClickLabel::mouseDown, this, [this](Qt::MouseButton, QPointF pos) {
        dragWindow(this, m_title->mapTo(this, pos), [this] {
            m_registry.windowDragged(this);
            dragEnded();
        });
    });
    connect(m_minimize, &ClickLabel::clicked, this, &FramedWindow::minimizeWindow);
    // Where it opens is the registry's to decide (window_places.h).
}

QString FramedWindow::creditLine()
{
    return QStringLiteral("Venbrook by the Venbrook developers, 2026");
}

QRect FramedWindow::titleStripRect() const
{
    return m_title->geometry();
}

bool FramedWindow::mayDropUnsaved(QWidget *over)
{
    const QString what = unsavedWork();
    if (what.isEmpty())
        return true;
    QWidget *asker = isVisible() || !over ? this : over;
    switch (askToSaveUnsaved(asker, what)) {
    case UnsavedAnswer::Discard:
        return true;
    case UnsavedAnswer::Cancel:
        return false;
    case UnsavedAnswer::Save:
        break;
    }
    return saveAskingFirst(asker);
}

void FramedWindow::place(QWidget *control, const char *name, int x, int y, int w, int h)
{
    control->setObjectName(QLatin1StringView(name));
    control->setGeometry(twRect(x, y, w, h));
}

ClickLabel *FramedWindow::addFaceLabel(const char *name, const QString &text, int x, int y, int w,
                                       int h)
{
    return addFaceLabel(ClickLabel::Kind::Caption, name, text, x, y, w, h);
}

ClickLabel *FramedWindow::addButtonLabel(const char *name, const QString &text, int x, int y, int w,
                                         int h)
{
    return addFaceLabel(ClickLabel::Kind::Button, name, text, x, y, w, h);
}

ClickLabel *FramedWindow::addFaceLabel(ClickLabel::Kind kind, const char *name, const QString &text,
                                       int x, int y, int w, int h)
{
    auto *label = new ClickLabel(this, kind);
    place(label, name, x, y, w, h);
    label->setText(text);
    styleFaceLabel(label, Qt::AlignCenter);
    return label;
}

void FramedWindow::nameControl(QWidget *control, const QString &name, QLabel *caption)
{
    control->setAccessibleName(name);
    if (!caption)
        return;
    caption->setBuddy(control);
    // A screen reader speaks a labelled box by its label's name: the caption
    // ("1", "Date:") is named for the box, so both say the same.
    caption->setAccessibleName(name);
}

ClickLabel *FramedWindow::addHiddenLabel(const char *name, const QString &text, int x, int y, int w,
                                         int h)
{
    auto *label = new ClickLabel(this);
    place(label, name, x, y, w, h);
    label->setText(text);
    label->hide();
    return label;
}

QLineEdit *FramedWindow::addTextBox(const char *name, const QString &text, int x, int y, int w,
                                    int h)
{
    auto *box = new QLineEdit(this);
    place(box, name, x, y, w, h);
    box->setText(text);
    return box;
}

QLineEdit *FramedWindow::addScratchField(const char *name, int x, int y, int w, int h)
{
    QLineEdit *box = addTextBox(name, QLatin1StringView(name), x, y, w, h);
    box->hide();
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

HintLine *FramedWindow::addHintLine(const char *name, int x, int y, int w, int h)
{
    m_hintLine = new HintLine(this);
    place(m_hintLine, name, x, y, w, h);
    styleFaceLabel(m_hintLine, Qt::AlignLeft | Qt::AlignVCenter);
    restHint();
    setMouseTracking(true);
    return m_hintLine;
}

void FramedWindow::setHint(ClickLabel *control, const QString &hint)
{
    control->setMouseTracking(true);
    // What the mouse shows on the hint line, a screen reader says with the control.
    control->setAccessibleDescription(hint);
    connect(control, &ClickLabel::mouseMoved, this, [this, hint] { hintFromPointer(hint); });
}

QString FramedWindow::restingHint() const
{
    return m_restingHint.isEmpty() ? creditLine() : m_restingHint;
}

void FramedWindow::setRestingHint(const QString &text)
{
    if (text == m_restingHint)
        return;
    m_restingHint = text;
    if (m_hintResting)
        restHint();
}

void FramedWindow::restHint()
{
    showHint(restingHint());
    m_hintResting = true;
}

void FramedWindow::showHint(const QString &text)
{
    m_hintHeld = false;
    m_hintResting = false;
    if (m_hintLine)
        m_hintLine->showText(text);
}

void FramedWindow::holdHint(const QString &text)
{
    showHint(text);
    // A closing popup can be followed by a move event without any real
    // movement; only a move away from here counts.
    m_hintHeld = true;
    m_hintHeldAt = QCursor::pos();
}

void FramedWindow::showRestingHint(const QString &text)
{
    m_restingHint = text;
    restHint();
}

void FramedWindow::hintFromPointer(const QString &text)
{
    if (m_hintHeld && QCursor::pos() == m_hintHeldAt)
        return;
    if (text.isEmpty())
        restHint();
    else
        showHint(text);
}

void FramedWindow::readSkinInto(QLineEdit *scratch)
{
    scratch->setText(readSkinFolder());
}

void FramedWindow::applySkinFrom(const QLineEdit *scratch, const QString &bitmapName)
{
    const QString path = skinBitmapPath(scratch->text(), bitmapName);
    if (path.isEmpty())
        return;
    m_skin = loadSkinPicture(path, size(), palette().color(QPalette::Window));
    update();
}

void FramedWindow::applySkin(QLineEdit *scratch, const QString &bitmapName)
{
    readSkinInto(scratch);
    applySkinFrom(scratch, bitmapName);
}

void FramedWindow::minimizeWindow()
{
    m_registry.minimize(this);
}

void FramedWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_skin.isNull())
        return;
    // At the top-left at its own size: a smaller picture leaves the plain
    // background, a larger one is cut at the window's edges.
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_skin);
}

void FramedWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        orderForKeyboard();
}

void FramedWindow::orderForKeyboard()
{
    QList<QWidget *> controls;
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if ((child->focusPolicy() & Qt::TabFocus) && !child->isHidden())
            controls << child;
    }
    controls = readingOrder(controls);
    for (qsizetype i = 1; i < controls.size(); ++i)
        setTabOrder(controls[i - 1], controls[i]);
    if (focusWidget())
        return;
    // Where the window's own content begins, not at its "-".
    for (QWidget *control : std::as_const(controls)) {
        if (control != m_minimize && control != m_close) {
            control->setFocus();
            return;
        }
    }
}

void FramedWindow::mouseMoveEvent(QMouseEvent *event)
{
    // Over the bare background (not over a control) the hint line rests.
    if (m_hintLine && !childAt(event->position().toPoint()))
        hintFromPointer(QString());
    QWidget::mouseMoveEvent(event);
}

void FramedWindow::keyPressEvent(QKeyEvent *event)
{
    // A key no control took: Escape leaves the window as "X" does, asking
    // about unsaved work where the window holds any.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        closesOnEscape()) {
        closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FramedWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    closeRequested();
}

} // namespace venbrook
