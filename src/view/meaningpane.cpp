/*
 * Paints one dictionary entry by hand, the headword and then numbered meanings, and scrolls it in
 * pixels. DrawWord keeps a copy of the entry, works out the content height from the font metrics
 * and decides whether the vertical bar is needed. resizeEvent redoes that for a new size, and
 * paintEvent draws the copy shifted up by the scroll position. onVScroll is where bar, wheel and
 * callers move the position, keeping the bar in step. Each change of the shown text is announced
 * with the text before and after, and PaneAccessible lets a screen reader read the same text.
 */
#include "meaningpane.h"

#include "text/codepage.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

QFont makeFont(const char *family, int points, bool bold)
{
    QFont f(QString::fromLatin1(family));
    f.setPointSize(points);
    f.setBold(bold);
    // With the family missing, the style hint lets Qt fall back to a sans-serif font.
    f.setStyleHint(QFont::SansSerif);
    return f;
}

// The relative luminance of WCAG 2, and the contrast of two colours by it.
double luminance(const QColor &c)
{
    // Each 0..1 channel is linearised before weighting; black gives 0 and white 1, so their
    // contrast is (1 + 0.05) / (0 + 0.05) = 21.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour mixed with white, step by step, until it stands out from the
// background as well as body text must (4.5:1).
QColor readableOn(const QColor &background, QColor colour)
{
    const QColor pure = colour;
    // Step n mixes n/20 of white into the original colour, not into the last mix; at step 20 the
    // colour is white, so the loop ends after at most 20 mixes. Pure blue at step 10 becomes (127,
    // 127, 255).
    for (int step = 1; step <= 20 && contrast(colour, background) < 4.5; ++step) {
        auto mix = [step](int v) { return v + (255 - v) * step / 20; };
        colour = QColor(mix(pure.red()), mix(pure.green()), mix(pure.blue()));
    }
    return colour;
}

// Read as one text: the widget paints it by hand, so Qt sees no text of its own.
class PaneAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit PaneAccessible(MeaningPane *pane)
        : QAccessibleWidget(pane, QAccessible::EditableText)
    {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? content() : QAccessibleWidget::text(t);
    }

    QString text(int startOffset, int endOffset) const override
    {
        return content().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(content().size()); }
    // The text cannot be selected or edited: selections are always empty, the cursor sits at 0 and
    // no character has a place on screen.
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

private:
    QString content() const { return static_cast<const MeaningPane *>(object())->accessibleText(); }
};

QAccessibleInterface *paneAccessible(const QString &className, QObject *object)
{
    // Qt asks each installed factory by class name; any other class gets nullptr, leaving it to
    // other factories.
    if (className == QLatin1String("MeaningPane") && object && object->isWidgetType())
        return new PaneAccessible(static_cast<MeaningPane *>(object));
    return nullptr;
}

}  // namespace

MeaningPane::Announcer MeaningPane::s_announce = &QAccessible::updateAccessibility;

MeaningPane::MeaningPane(QWidget *parent)
    : QWidget(parent)
    , m_fontHeading(makeFont("Arial", 14, true))
    , m_fontText(makeFont("Arial", 10, false))
    , m_fontBold(makeFont("Arial", 10, true))
{
    // Installed once per process, by whichever pane is built first.
    static const bool readable = [] {
        QAccessible::installFactory(paneAccessible);
        return true;
    }();
    Q_UNUSED(readable);
    setObjectName(QStringLiteral("meaningPane"));
    setAccessibleName(QStringLiteral("Významy"));
    // paintEvent fills the whole pane in the colour it chose.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setObjectName(QStringLiteral("paneScrollBar"));
    m_scrollBar->hide();
    connect(m_scrollBar, &QScrollBar::actionTriggered, this, &MeaningPane::onScrollAction);
}

int MeaningPane::headingHeight() const
{
    return QFontMetrics(m_fontHeading).lineSpacing();
}

int MeaningPane::lineStep() const
{
    return QFontMetrics(m_fontText).lineSpacing();
}

int MeaningPane::indent() const
{
    return 4 * QFontMetrics(m_fontBold).averageCharWidth();
}

void MeaningPane::setScrollInfo(int max, int page, int pos)
{
    // Example: content 300 pixels high in a 200-pixel pane gives max 299 and a bar range of
    // 0..100, the same 100 that onVScroll allows as the furthest position.
    m_scrollInfo = ScrollInfo{0, max, page, pos};
    // A range of 0..0 hides the bar; Qt counts its range in positions, the
    // bar above in pixels of content.
    const bool needed = page > 0 && max >= page;
    m_scrollBar->setVisible(needed);
    if (needed) {
        const QSignalBlocker block(m_scrollBar);
        m_scrollBar->setRange(0, max - page + 1);
        m_scrollBar->setPageStep(page);
        m_scrollBar->setSingleStep(kLineScroll);
        m_scrollBar->setValue(pos);
    }
}

void MeaningPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_nClientHeight = height();
    m_nClientWidth = width();
    const int bar = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(m_nClientWidth - bar, 0, bar, m_nClientHeight);

    // A resize starts at the top again: the position is reset and the bar is rebuilt from the new
    // height.
    m_nPageHeight = 0;
    m_nScrollPos = 0;
    if (m_nClientHeight < m_nContentHeight) {
        m_nPageHeight = m_nClientHeight;
        setScrollInfo(m_nContentHeight - 1, m_nPageHeight, m_nScrollPos);
    } else {
        setScrollInfo(0, 0, 0);
    }
}

MeaningPane::Colors MeaningPane::colorsFor(const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Base);
    // A base nearer white reads better with black and gets the classic colours; a white base gives
    // 21 against black and 1 against white.
    if (contrast(base, Qt::black) >= contrast(base, Qt::white))
        return {Qt::white, QColor(0, 0, 0), QColor(0, 0, 255), QColor(255, 0, 0)};
    return {base, palette.color(QPalette::Text), readableOn(base, QColor(0, 0, 255)),
            readableOn(base, QColor(255, 0, 0))};
}

QString MeaningPane::accessibleText() const
{
    if (m_bPaneEmpty)
        return QString();
    QString text = CodePage::toUnicode(m_curWord.GetHeadword());
    int n = 0;
    m_curWord.forEachMeaning([&](std::string_view m) {
        // Meanings are numbered from 1: an entry with two gives the headword, then "1. first" and
        // "2. second" on lines of their own.
        text += QStringLiteral("\n%1. ").arg(++n) + CodePage::toUnicode(m.data(), qsizetype(m.size()));
    });
    return text;
}

void MeaningPane::announceText(const QString &before)
{
    // The change is reported from offset 0 as the whole old text replaced by the new.
    QAccessibleTextUpdateEvent event(this, 0, before, accessibleText());
    s_announce(&event);
}

void MeaningPane::DrawWord(const CWordData &entry)
{
    const QString before = accessibleText();
    m_curWord = entry;
    // An entry with no meanings still gets one line, so the content is never only the heading.
    const int lines = std::max(1, m_curWord.GetMeaningCount());
    m_nContentHeight = headingHeight() + lines * lineStep();
    m_bPaneEmpty = false;

    if (m_nClientHeight < m_nContentHeight) {
        m_nPageHeight = m_nClientHeight;
        // The position is kept where it still fits: content 250 in a 200-pixel pane allows at most
        // 50.
        m_nScrollPos = std::min(m_nScrollPos, m_nContentHeight - m_nPageHeight);
        setScrollInfo(m_nContentHeight - 1, m_nPageHeight, m_nScrollPos);
    } else {
        m_nPageHeight = 0;
        m_nScrollPos = 0;
        setScrollInfo(0, 0, 0);
    }
    update();
    announceText(before);
}

void MeaningPane::EraseWord()
{
    const QString before = accessibleText();
    m_bPaneEmpty = true;
    update();
    announceText(before);
}

void MeaningPane::paintEvent(QPaintEvent *event)
{
    const Colors colors = colorsFor(palette());
    QPainter painter(this);
    // With opaque painting Qt clears nothing, so the area is filled first, even for an empty pane.
    painter.fillRect(event->rect(), colors.background);
    if (m_bPaneEmpty)
        return;
    // From here on, coordinates are content pixels; at scroll position 30 the heading is drawn at
    // y −30.
    painter.translate(0, -m_nScrollPos);

    // Text is placed by its top-left corner.
    auto textOut = [&painter](int x, int y, const QString &text) {
        painter.drawText(x, y + painter.fontMetrics().ascent(), text);
    };
    const int heading = headingHeight();
    const int step = lineStep();
    const int inset = indent();

    painter.setFont(m_fontHeading);
    painter.setPen(colors.headword);
    textOut(kTextLeft, 0, CodePage::toUnicode(m_curWord.GetHeadword()));

    painter.setFont(m_fontBold);
    painter.setPen(colors.numbers);
    for (int i = 1; i <= m_curWord.GetMeaningCount(); ++i)
        textOut(kTextLeft, heading + (i - 1) * step, QString::asprintf("%2d", i));

    painter.setFont(m_fontText);
    painter.setPen(colors.text);
    int y = heading;
    m_curWord.forEachMeaning([&](std::string_view m) {
        textOut(kTextLeft + inset, y, CodePage::toUnicode(m.data(), qsizetype(m.size())));
        y += step;
    });
}

void MeaningPane::onVScroll(int code, int thumbPosition)
{
    int d = 0;
    // Codes other than the four steps and thumb tracking change nothing.
    switch (code) {
    case ScrollLineUp: d = -kLineScroll; break;
    case ScrollLineDown: d = kLineScroll; break;
    case ScrollPageUp: d = -m_nPageHeight; break;
    case ScrollPageDown: d = m_nPageHeight; break;
    case ScrollThumbTrack: d = thumbPosition - m_nScrollPos; break;
    default: return;
    }
    // The position is clamped to 0..content − page. Example: content 300, page 200, position 80:
    // page down gives d 200, clamped to 20, so the position ends at 100.
    if (m_nScrollPos + d < 0)
        d = -m_nScrollPos;
    else if (m_nScrollPos + d > m_nContentHeight - m_nPageHeight)
        d = m_nContentHeight - m_nPageHeight - m_nScrollPos;
    if (d == 0)
        return;
    m_nScrollPos += d;
    m_scrollInfo.pos = m_nScrollPos;
    {
        const QSignalBlocker block(m_scrollBar);
        m_scrollBar->setValue(m_nScrollPos);
    }
    // Pixels already painted are moved by d and Qt repaints only the uncovered strip; the strip
    // left of kTextLeft is not moved.
    scroll(0, -d, QRect(kTextLeft, 0, m_nClientWidth - kTextLeft, m_nClientHeight));
}

void MeaningPane::onScrollAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: onVScroll(ScrollLineUp, 0); break;
    case QAbstractSlider::SliderSingleStepAdd: onVScroll(ScrollLineDown, 0); break;
    case QAbstractSlider::SliderPageStepSub: onVScroll(ScrollPageUp, 0); break;
    case QAbstractSlider::SliderPageStepAdd: onVScroll(ScrollPageDown, 0); break;
    case QAbstractSlider::SliderMove: onVScroll(ScrollThumbTrack, m_scrollBar->sliderPosition()); break;
    default: break;
    }
    // The pane decides where it stands, not the bar.
    m_scrollBar->setSliderPosition(m_nScrollPos);
}

void MeaningPane::wheelEvent(QWheelEvent *event)
{
    // Each step is one kLineScroll of 10 pixels; integer division turns a delta under 40 either
    // way into no step at all.
    const int steps = event->angleDelta().y() / 40;  // three lines a notch
    for (int i = 0; i < std::abs(steps); ++i)
        onVScroll(steps > 0 ? ScrollLineUp : ScrollLineDown, 0);
    event->accept();
}
