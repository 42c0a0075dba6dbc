/*
 * Keeps every item of a QListWidget as wide as its widest line, measured in font pixels plus three
 * border widths, so the horizontal scroll bar reaches the end of the longest text. Adding a line
 * measures only that line and resizes all items only when it sets a new maximum. Deleting measures
 * every remaining line again. The list has no selection and takes no focus.
 */
#include "widelistbox.h"

#include <QFontMetrics>

namespace {

// A window border, as the lists draw theirs.
constexpr int kBorderWidth = 1;

}  // namespace

CWideListBox::CWideListBox(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

int CWideListBox::measure(const QString &text) const
{
    return QFontMetrics(font()).horizontalAdvance(text) + 3 * kBorderWidth;
}

void CWideListBox::applyExtent()
{
    // Every line is as wide as the widest, so the list scrolls exactly that far.
    const int height = QFontMetrics(font()).height();
    for (int i = 0; i < count(); ++i)
        item(i)->setSizeHint(QSize(m_nMaxExtent, height));
}

void CWideListBox::UpdateExtent(const QString &text)
{
    const int w = measure(text);
    // UpdateExtent assumes its text was just appended, so when it is not wider only the last item
    // needs the current width.
    if (w > m_nMaxExtent) {
        m_nMaxExtent = w;
        applyExtent();
    } else {
        item(count() - 1)->setSizeHint(QSize(m_nMaxExtent, QFontMetrics(font()).height()));
    }
}

int CWideListBox::AddString(const QString &text)
{
    addItem(text);
    UpdateExtent(text);
    return count() - 1;
}

int CWideListBox::DeleteString(int index)
{
    if (index < 0 || index >= count())
        return -1;
    delete takeItem(index);
    // The deleted line may have been the widest, so the maximum is rebuilt from zero over the
    // rest.
    m_nMaxExtent = 0;
    for (int i = 0; i < count(); ++i)
        m_nMaxExtent = std::max(m_nMaxExtent, measure(item(i)->text()));
    applyExtent();
    // Returns the number of lines left, or -1 for an index out of range.
    return count();
}

void CWideListBox::ResetContent()
{
    clear();
    m_nMaxExtent = 0;
}

QString CWideListBox::getText(int index) const
{
    const QListWidgetItem *i = item(index);
    return i ? i->text() : QString();
}

QStringList CWideListBox::texts() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}
