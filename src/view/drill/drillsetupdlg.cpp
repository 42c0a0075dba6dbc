/*
 * Builds the drill set-up dialog and passes data through its public fields. The caller sets the
 * title, speed and order before showing it. The first show copies them into the slider and the
 * radio buttons, and fills a checkable list with every topic name. OK hands the ticked names, as
 * the bytes stored on each line, to DrillSetup::collectTopicWords, keeps the words it returns, and
 * stores the slider and the order for the caller. The widgets are built in the constructor but
 * filled only on the first show, so fields set after construction still take effect.
 */
#include "drillsetupdlg.h"

#include "drill/drillsetup.h"
#include "platform/dialogunits.h"
#include "platform/platform.h"
#include "text/codepage.h"

#include <QButtonGroup>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

CDrillSetupDlg::CDrillSetupDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Vyberte temata pro zkouseni"));
    setFixedSize(DialogUnits::dialogRect(this, 0, 0, 186, 137).size());

    // Created in tab order: the list first, where the user starts.
    QLabel *topics = DialogUnits::addLabel(this, QStringLiteral("&Témata"), 7, 1, 25, 8);
    m_wndTopicChecks = new QListWidget(this);
    m_wndTopicChecks->setObjectName(QStringLiteral("topicChecks"));
    m_wndTopicChecks->setAccessibleName(QStringLiteral("Témata"));
    m_wndTopicChecks->setGeometry(DialogUnits::dialogRect(this, 7, 12, 83, 113));
    // Alt+T on the label moves the focus to the topic list.
    topics->setBuddy(m_wndTopicChecks);

    auto *ok = DialogUnits::addButton(this, QStringLiteral("&OK"), "okButton", 108, 7, 50, 14, true);
    connect(ok, &QPushButton::clicked, this, &CDrillSetupDlg::accept);
    auto *cancel = DialogUnits::addButton(this, QStringLiteral("&Zrušit"), "cancelButton", 107, 22, 50, 14);
    connect(cancel, &QPushButton::clicked, this, &CDrillSetupDlg::reject);

    DialogUnits::addLabel(this, QStringLiteral("Heslo zobrazovat:"), 108, 48, 58, 8);
    m_inOrderButton = new QRadioButton(QStringLiteral("&Postupně"), this);
    m_inOrderButton->setObjectName(QStringLiteral("inOrder"));
    m_inOrderButton->setGeometry(DialogUnits::dialogRect(this, 108, 63, 46, 10));
    m_randomButton = new QRadioButton(QStringLiteral("&Nahodně"), this);
    m_randomButton->setObjectName(QStringLiteral("random"));
    m_randomButton->setGeometry(DialogUnits::dialogRect(this, 108, 74, 45, 10));
    // Each radio button grows to its size hint when its text needs more room than its dialog-unit
    // box, and never shrinks below that box.
    for (QRadioButton *b : {m_inOrderButton, m_randomButton}) {
        b->resize(std::max(b->width(), b->sizeHint().width()), std::max(b->height(), b->sizeHint().height()));
        // A screen reader gets the text without the mnemonic mark, for example "&Postupně" is read
        // as "Postupně".
        b->setAccessibleName(QString(b->text()).remove(QLatin1Char('&')));
    }

    QLabel *fast = DialogUnits::addLabel(this, QStringLiteral("&Rychle"), 104, 98, 23, 8);
    DialogUnits::addLabel(this, QStringLiteral("Pomalu"), 142, 98, 24, 8);
    m_wndSpeed = new QSlider(Qt::Horizontal, this);
    m_wndSpeed->setObjectName(QStringLiteral("speed"));
    m_wndSpeed->setAccessibleName(QStringLiteral("Rychlost"));
    m_wndSpeed->setGeometry(DialogUnits::dialogRect(this, 100, 114, 73, 16));
    fast->setBuddy(m_wndSpeed);
    m_wndSpeed->setTickPosition(QSlider::NoTicks);
    m_wndSpeed->setPageStep(500);
    m_wndSpeed->setSingleStep(100);
}

void CDrillSetupDlg::showEvent(QShowEvent *event)
{
    // OnInitDialog runs on the first show only; each later show of the same dialog would otherwise
    // add every topic line again.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CDrillSetupDlg::OnInitDialog()
{
    // The range is set before the value, so a stored speed inside the DrillSetup bounds is not
    // clamped to the slider's default range first.
    m_wndSpeed->setRange(DrillSetup::kFastestInterval, DrillSetup::kSlowestInterval);
    m_wndSpeed->setValue(m_nSpeed);
    (m_nOrder == 0 ? m_inOrderButton : m_randomButton)->setChecked(true);
    setWindowTitle(m_strTitle);
    // Each line keeps the exact bytes of its name.
    for (const std::string &name : DrillSetup::sortedTopicNames()) {
        // The text shown is decoded from the code page, but the UserRole data keeps the raw name,
        // so accept returns the same bytes DrillSetup listed without a round trip through Unicode.
        auto *item = new QListWidgetItem(CodePage::toUnicode(name), m_wndTopicChecks);
        item->setData(Qt::UserRole, QByteArray::fromStdString(name));
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        item->setCheckState(Qt::Unchecked);
    }
    // The first line becomes current without being selected, so the keyboard starts there; an
    // empty topic list gets no current line.
    if (m_wndTopicChecks->count() > 0)
        m_wndTopicChecks->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    m_wndTopicChecks->setFocus();
}

void CDrillSetupDlg::accept()
{
    std::vector<std::string> ticked;
    // Lines are read top to bottom, so the ticked names reach collectTopicWords in the list's
    // sorted order.
    for (int i = 0; i < m_wndTopicChecks->count(); ++i) {
        const QListWidgetItem *item = m_wndTopicChecks->item(i);
        if (item->checkState() == Qt::Checked)
            ticked.push_back(item->data(Qt::UserRole).toByteArray().toStdString());
    }
    DrillSetup::CollectedWords collected = DrillSetup::collectTopicWords(ticked);
    // The words are kept even when collecting stopped early or ran out of memory.
    m_astrWords = std::move(collected.words);
    if (collected.outOfMemory)
        Platform::reportOutOfMemory(DrillSetup::collectOutOfMemoryText());
    // A topic file gone meanwhile ends the collecting with what it had, at
    // the speed the dialog opened with.
    if (collected.complete)
        m_nSpeed = m_wndSpeed->value();
    // The order is stored whatever collecting returned: 1 when "Nahodně" is checked, else 0.
    m_nOrder = m_randomButton->isChecked() ? 1 : 0;
    QDialog::accept();
}
