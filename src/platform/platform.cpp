/*
 * Routes message boxes, file dialogs, modal dialogs and the quit request either to real Qt windows
 * or, while scripting is enabled, to queues a test fills and records it reads. Every modal run is
 * tracked in ModalState, so requestTermination can reject the open ones innermost first, refuse
 * new ones, and run its follow-up once the last has returned. ScriptState and ModalState are
 * function-local statics shared by all calls; Script::reset clears both.
 */
#include "platform.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <QPointer>
#include <QThread>
#include <QTimer>

#include <deque>
#include <utility>
#include <vector>

namespace {

// The modal runs under way, innermost last, so that a termination can
// cancel them all.
struct ModalState
{
    // Guarded pointers: a dialog destroyed while listed reads as null and is skipped when
    // rejecting.
    std::vector<QPointer<QDialog>> open;
    // Set by requestTermination and cleared only just before its follow-up runs or by
    // Script::reset; while set, every new question returns as cancelled.
    bool terminating = false;
    std::function<void()> afterTermination;
    // Recorded in both modes, so quitRequested answers the same under a script.
    std::optional<int> quitCode;
};

ModalState &modals()
{
    static ModalState m;
    return m;
}

void runAfterTermination()
{
    ModalState &m = modals();
    // Waits for the last open dialog: the end of each ModalRun calls this again.
    if (!m.terminating || !m.open.empty())
        return;
    // Queued, so that the command that ran the last dialog ends first.
    QTimer::singleShot(0, qApp, [] {
        ModalState &ms = modals();
        // Checked again when the queued call runs, as a new dialog or a reset may have come in
        // between.
        if (!ms.terminating || !ms.open.empty())
            return;
        ms.terminating = false;
        // Taken out and cleared before it runs, so a follow-up that asks for another termination
        // keeps the follow-up it sets.
        if (auto then = std::exchange(ms.afterTermination, {}))
            then();
    });
}

// Marks a dialog as running for the life of the object.
class ModalRun
{
public:
    // Pushes on construction and pops the back on destruction, so runs must nest: the innermost
    // ends first.
    explicit ModalRun(QDialog &dialog) { modals().open.emplace_back(&dialog); }
    ~ModalRun()
    {
        modals().open.pop_back();
        runAfterTermination();
    }
    ModalRun(const ModalRun &) = delete;
    ModalRun &operator=(const ModalRun &) = delete;
};

struct ScriptState
{
    bool enabled = false;
    std::deque<int> answers;
    std::deque<std::optional<QString>> fileNames;
    std::deque<std::function<void(QDialog &)>> dialogs;
    QList<Platform::ShownMessage> messages;
    QList<Platform::FileDialogKind> fileDialogs;
    int dialogsRun = 0;
    std::optional<int> quitCode;
};

ScriptState &state()
{
    static ScriptState s;
    return s;
}

// What Esc or closing gives: Cancel where there is one, No for Yes/No, Ok for a lone OK.
int cancelAnswer(Platform::Buttons buttons)
{
    switch (buttons) {
    case Platform::Buttons::YesNoCancel: return Platform::Cancel;
    case Platform::Buttons::YesNo: return Platform::No;
    case Platform::Buttons::Ok: break;
    }
    return Platform::Ok;
}

// A typed name gets ".dct": when opening only a name without any extension,
// when saving any name that does not end in it ("Slovnicek c.1").
QString withDefaultExtension(const QString &path, Platform::FileDialogKind kind)
{
    if (kind == Platform::FileDialogKind::Import)
        return path;
    // Open "Slovnik" has no suffix and becomes "Slovnik.dct", open "a.txt" stays; save "a.txt"
    // becomes "a.txt.dct", save "b.DCT" stays, as that test ignores case.
    const bool add = kind == Platform::FileDialogKind::Save ? !path.endsWith(QLatin1String(".dct"), Qt::CaseInsensitive)
                                                            : QFileInfo(path).suffix().isEmpty();
    return add ? path + QStringLiteral(".dct") : path;
}

}  // namespace

QString Platform::applicationTitle()
{
    return QStringLiteral("Vokarel");
}

QString Platform::questionCaption()
{
    return QStringLiteral("Potvrzeni");
}

int Platform::messageBox(const QString &text, const QString &caption, Buttons buttons, Icon icon, int defaultAnswer)
{
    // During termination no box is shown and nothing is recorded.
    if (modals().terminating)
        return cancelAnswer(buttons);
    const QString title = caption.isEmpty() ? applicationTitle() : caption;
    // 0 stands for the first button, which is OK or Yes.
    if (defaultAnswer == 0)
        defaultAnswer = buttons == Buttons::Ok ? Ok : Yes;
    ScriptState &s = state();
    if (s.enabled) {
        s.messages.push_back(ShownMessage{text, title, buttons, icon, defaultAnswer});
        // A script that has run out of answers gets what Esc would give.
        if (s.answers.empty())
            return cancelAnswer(buttons);
        const int answer = s.answers.front();
        s.answers.pop_front();
        return answer;
    }

    QMessageBox box(icon == Icon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon, title, text);
    QPushButton *escape = nullptr;
    auto add = [&box](const QString &label, QMessageBox::ButtonRole role, int id) {
        QPushButton *b = box.addButton(label, role);
        // Each button carries its Answer value, which picks the default button and is returned
        // when it is clicked.
        b->setProperty("answer", id);
        return b;
    };
    switch (buttons) {
    case Buttons::Ok: add(QStringLiteral("OK"), QMessageBox::AcceptRole, Ok); break;
    case Buttons::YesNo:
        add(QStringLiteral("&Ano"), QMessageBox::YesRole, Yes);
        escape = add(QStringLiteral("&Ne"), QMessageBox::NoRole, No);
        break;
    case Buttons::YesNoCancel:
        add(QStringLiteral("&Ano"), QMessageBox::YesRole, Yes);
        add(QStringLiteral("&Ne"), QMessageBox::NoRole, No);
        escape = add(QStringLiteral("Storno"), QMessageBox::RejectRole, Cancel);
        break;
    }
    for (QAbstractButton *b : box.buttons()) {
        if (b->property("answer").toInt() == defaultAnswer)
            box.setDefaultButton(qobject_cast<QPushButton *>(b));
    }
    if (escape)
        box.setEscapeButton(escape);
    {
        // Scoped so the run ends, and a pending termination can proceed, before the result is
        // read.
        const ModalRun run(box);
        box.exec();
    }
    // No clicked button, as after a rejection by requestTermination, counts as Esc.
    if (QAbstractButton *clicked = box.clickedButton())
        return clicked->property("answer").toInt();
    return cancelAnswer(buttons);
}

int Platform::AfxMessageBox(const QString &text)
{
    return messageBox(text, QString(), Buttons::Ok, Icon::Exclamation);
}

std::optional<QString> Platform::getDictionaryFileName(FileDialogKind kind)
{
    if (modals().terminating)
        return std::nullopt;
    ScriptState &s = state();
    if (s.enabled) {
        s.fileDialogs.push_back(kind);
        // An empty queue and a queued empty optional both read as cancelled; only a real name gets
        // the default extension.
        if (s.fileNames.empty())
            return std::nullopt;
        std::optional<QString> path = s.fileNames.front();
        s.fileNames.pop_front();
        if (path)
            return withDefaultExtension(*path, kind);
        return std::nullopt;
    }

    const bool saving = kind == FileDialogKind::Save;
    QFileDialog dialog(nullptr, kind == FileDialogKind::Open   ? QStringLiteral("Otevřít")
                                : kind == FileDialogKind::Save ? QStringLiteral("Uložit jako")
                                                               : QStringLiteral("Importovat"));
    if (kind == FileDialogKind::Import) {
        dialog.setNameFilters({QStringLiteral("Slova jiných programů (*.csv *.tsv *.txt *.kvtml)"),
                               QStringLiteral("Vsechny Soubory (*)")});
    } else {
        dialog.setNameFilters({QStringLiteral("Vokarely (*.dct)"), QStringLiteral("Vsechny Soubory (*)")});
        dialog.setDefaultSuffix(QStringLiteral("dct"));
    }
    // The open dialog takes a typed name that does not exist yet, and saving
    // over a file does not ask: the commands decide what to do with it.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDirectory(QDir::currentPath());
    int result = QDialog::Rejected;
    {
        const ModalRun run(dialog);
        result = dialog.exec();
    }
    // Accepted with no selected file is treated as cancelled too.
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return withDefaultExtension(dialog.selectedFiles().constFirst(), kind);
}

int Platform::runModal(QDialog &dialog)
{
    if (modals().terminating)
        return QDialog::Rejected;
    // Held in both modes, so a script that calls requestTermination has this dialog rejected with
    // the rest.
    const ModalRun run(dialog);
    ScriptState &s = state();
    if (!s.enabled)
        return dialog.exec();
    ++s.dialogsRun;
    // Shown without exec, so no loop of its own runs; a script that presses nothing leaves
    // Rejected.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    if (!s.dialogs.empty()) {
        auto script = std::move(s.dialogs.front());
        s.dialogs.pop_front();
        script(dialog);
    }
    // Still visible after the script: rejected, which hides it and leaves Rejected as the result.
    if (dialog.isVisible())
        dialog.reject();
    return dialog.result();
}

void Platform::PostQuitMessage(int code)
{
    modals().quitCode = code;
    ScriptState &s = state();
    if (s.enabled) {
        // Under a script the code is only recorded; nothing exits.
        s.quitCode = code;
        return;
    }
    // Before the event loop runs (at start-up) an exit would be lost: it
    // waits for the loop instead.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(code);
    else
        QMetaObject::invokeMethod(
            qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

bool Platform::quitRequested()
{
    return modals().quitCode.has_value();
}

void Platform::requestTermination(std::function<void()> then)
{
    ModalState &m = modals();
    // Set before rejecting, so code that runs as the dialogs unwind gets cancelled answers instead
    // of new windows.
    m.terminating = true;
    m.afterTermination = std::move(then);
    // Innermost first; each returns to its caller as cancelled.
    for (auto it = m.open.rbegin(); it != m.open.rend(); ++it) {
        if (QDialog *d = *it)
            d->reject();
    }
    // With no dialog open, this queues the follow-up at once.
    runAfterTermination();
}

void Platform::reportOutOfMemory(const QString &text)
{
    AfxMessageBox(text);
    // The box is shown and closed first; the exit only comes at the event loop's next turn.
    PostQuitMessage(666);
}

void Platform::Script::enable()
{
    // Queues and records are cleared before scripting starts; disable clears them the same way.
    reset();
    state().enabled = true;
}

void Platform::Script::disable()
{
    reset();
    state().enabled = false;
}

void Platform::Script::reset()
{
    // Keeps the enabled flag while dropping every queue and record, and clears the termination and
    // quit state too.
    const bool was = state().enabled;
    state() = ScriptState{};
    state().enabled = was;
    modals().terminating = false;
    modals().afterTermination = {};
    modals().quitCode.reset();
}

bool Platform::Script::enabled()
{
    return state().enabled;
}

void Platform::Script::queueAnswer(int answer)
{
    state().answers.push_back(answer);
}

void Platform::Script::queueFileName(std::optional<QString> path)
{
    state().fileNames.push_back(std::move(path));
}

void Platform::Script::queueDialog(std::function<void(QDialog &)> script)
{
    state().dialogs.push_back(std::move(script));
}

const QList<Platform::ShownMessage> &Platform::Script::messages()
{
    return state().messages;
}

QStringList Platform::Script::messageTexts()
{
    QStringList texts;
    for (const ShownMessage &m : state().messages)
        texts.push_back(m.text);
    return texts;
}

int Platform::Script::fileDialogsShown()
{
    return int(state().fileDialogs.size());
}

QList<Platform::FileDialogKind> Platform::Script::fileDialogKinds()
{
    return state().fileDialogs;
}

int Platform::Script::dialogsRun()
{
    return state().dialogsRun;
}

std::optional<int> Platform::Script::quitCode()
{
    return state().quitCode;
}

int Platform::Script::unusedAnswers()
{
    const ScriptState &s = state();
    // All three queues together, so a test can check that every queued item was consumed.
    return int(s.answers.size() + s.fileNames.size() + s.dialogs.size());
}
