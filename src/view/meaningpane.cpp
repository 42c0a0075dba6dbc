#include "meaningpane.h"

#include "dictionary/codepage.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

QFont makeFont(const char *family, int points, bool bold)
{
    QFont f(QString::fromLatin1(family));
    f.setPointSize(points);
    f.setBold(bold);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

} // namespace

CMeaningPane::CMeaningPane(QWidget *parent)
    : QWidget(parent)
    , m_fontHeading(makeFont("Arial", 14, true))
    , m_fontText(makeFont("Arial", 10, false))
    , m_fontBold(makeFont("Arial", 10, true))
{
    setObjectName(QStringLiteral("meaningPane"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setObjectName(QStringLiteral("paneScrollBar"));
    m_scrollBar->hide();
    connect(m_scrollBar, &QScrollBar::actionTriggered, this, &CMeaningPane::OnScrollAction);
}

int CMeaningPane::HeadingHeight() const
{
    return QFontMetrics(m_fontHeading).lineSpacing();
}

int CMeaningPane::LineStep() const
{
    return QFontMetrics(m_fontText).lineSpacing();
}

int CMeaningPane::Indent() const
{
    return 4 * QFontMetrics(m_fontBold).averageCharWidth();
}

void CMeaningPane::SetScrollInfo(int max, int page, int pos)
{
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

void CMeaningPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_nClientHeight = height();
    m_nClientWidth = width();
    const int bar = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(m_nClientWidth - bar, 0, bar, m_nClientHeight);

    m_nPageHeight = 0;
    m_nScrollPos = 0;
    if (m_nClientHeight < m_nContentHeight) {
        m_nPageHeight = m_nClientHeight;
        SetScrollInfo(m_nContentHeight - 1, m_nPageHeight, m_nScrollPos);
    } else {
        SetScrollInfo(0, 0, 0);
    }
}

void CMeaningPane::DrawWord(const CWordData &entry)
{
    m_curWord = entry;
    const int lines = std::max(1, m_curWord.GetMeaningCount());
    m_nContentHeight = HeadingHeight() + lines * LineStep();
    m_bPaneEmpty = false;

    if (m_nClientHeight < m_nContentHeight) {
        m_nPageHeight = m_nClientHeight;
        m_nScrollPos = std::min(m_nScrollPos, m_nContentHeight - m_nPageHeight);
        SetScrollInfo(m_nContentHeight - 1, m_nPageHeight, m_nScrollPos);
    } else {
        m_nPageHeight = 0;
        m_nScrollPos = 0;
        SetScrollInfo(0, 0, 0);
    }
    update();
}

void CMeaningPane::EraseWord()
{
    m_bPaneEmpty = true;
    update();
}

void CMeaningPane::paintEvent(QPaintEvent *)
{
    if (m_bPaneEmpty)
        return;
    QPainter painter(this);
        painter.translate(0, -m_nScrollPos);

    // Text is placed by its top-left corner.
    auto textOut = [&painter](int x, int y, const QString &text) {
        painter.drawText(x, y + painter.fontMetrics().ascent(), text);
    };
    const int H = HeadingHeight();
    const int L = LineStep();
    const int I = Indent();

    painter.setFont(m_fontHeading);
    painter.setPen(QColor(0, 0, 255));
    textOut(kTextLeft, 0, codepage::toUnicode(m_curWord.GetHeadword()));

    painter.setFont(m_fontBold);
    painter.setPen(QColor(255, 0, 0));
    for (int i = 1; i <= m_curWord.GetMeaningCount(); ++i)
        textOut(kTextLeft, H + (i - 1) * L, QString::asprintf("%2d", i));

    painter.setFont(m_fontText);
    painter.setPen(QColor(0, 0, 0));
    int y = H;
    m_curWord.ForEachMeaning([&](std::string_view m) {
        textOut(kTextLeft + I, y, codepage::toUnicode(m.data(), qsizetype(m.size())));
        y += L;
    });
}

void CMeaningPane::OnVScroll(int code, int thumbPosition)
{
    int d = 0;
    switch (code) {
    case SB_LINEUP: d = -kLineScroll; break;
    case SB_LINEDOWN: d = kLineScroll; break;
    case SB_PAGEUP: d = -m_nPageHeight; break;
    case SB_PAGEDOWN: d = m_nPageHeight; break;
    case SB_THUMBTRACK: d = thumbPosition - m_nScrollPos; break;
    default: return;
    }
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
    scroll(0, -d, QRect(kTextLeft, 0, m_nClientWidth - kTextLeft, m_nClientHeight));
}

void CMeaningPane::OnScrollAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: OnVScroll(SB_LINEUP, 0); break;
    case QAbstractSlider::SliderSingleStepAdd: OnVScroll(SB_LINEDOWN, 0); break;
    case QAbstractSlider::SliderPageStepSub: OnVScroll(SB_PAGEUP, 0); break;
    case QAbstractSlider::SliderPageStepAdd: OnVScroll(SB_PAGEDOWN, 0); break;
    case QAbstractSlider::SliderMove: OnVScroll(SB_THUMBTRACK, m_scrollBar->sliderPosition()); break;
    default: break;
    }
    // The pane decides where it stands, not the bar.
    m_scrollBar->setSliderPosition(m_nScrollPos);
}

void CMeaningPane::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y() / 40;  // three lines a notch
    for (int i = 0; i < std::abs(steps); ++i)
        OnVScroll(steps > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    event->accept();
}
