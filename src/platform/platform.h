#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QDialog;

// The window services the commands rely on: message boxes, file dialogs,
// modal dialogs and the quit request. Everything goes through here so that a
// test can script each answer (see Platform::Script) and no window waits for
// a person.
class Platform
{
public:
    Platform() = delete;

    // What a message box returns: the button chosen.
    enum Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };
    enum class Buttons { Ok, YesNo, YesNoCancel };
    enum class Icon { None, Exclamation };

    static QString applicationTitle();  // "Vokarel": the caption when none is given
    static QString questionCaption();   // "Potvrzeni"

    // Shows a message box and returns the button chosen (Esc and the close box
    // give Cancel where there is a Cancel button, else No or Ok). Enter
    // presses the button of `defaultAnswer`; 0 means the first one.
    static int messageBox(const QString &text, const QString &caption = QString(), Buttons buttons = Buttons::Ok,
                          Icon icon = Icon::None, int defaultAnswer = 0);
    // An OK box with the exclamation icon and the application title.
    static int AfxMessageBox(const QString &text);

    // Import: another program's words (CSV, Anki, KVTML, TSV), opened as they are.
    enum class FileDialogKind { Open, Save, Import };
    // The dictionary file dialog: "*.dct" files first, then all files. Returns the
    // chosen path, or nothing when the dialog was cancelled. ".dct" is added to
    // an opened name without extension and to a saved name not ending in it.
    static std::optional<QString> getDictionaryFileName(FileDialogKind kind);

    // Runs a dialog modally and returns what it ended with (QDialog::Accepted = 1
    // for OK, 0 for Cancel).
    static int runModal(QDialog &dialog);

    // Ends the event loop at its next turn with `code` (0 after a normal close,
    // 666 after memory ran out). The caller's handler still runs to its end.
    static void PostQuitMessage(int code);

    // Memory ran out: says so with `text` and asks the program to end with 666.
    static void reportOutOfMemory(const QString &text);
    // True once the program was asked to end with PostQuitMessage.
    static bool quitRequested();

    // The session is ending: every question and dialog under way returns as
    // cancelled, any asked for meanwhile too, and once the commands that ran
    // them have ended, `then` runs (the guarded close, with its save prompt).
    static void requestTermination(std::function<void()> then);

    // The scripting side, for tests. While enabled, nothing is shown: message
    // boxes and file dialogs take the next queued answer, modal dialogs run the
    // next queued script while shown without a loop of their own, and a quit
    // request is recorded instead of ending anything.
    struct ShownMessage
    {
        QString text;
        QString caption;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        int defaultAnswer = Ok;  // the answer Enter would give
    };

    class Script
    {
    public:
        static void enable();
        static void disable();
        static void reset();
        static bool enabled();

        static void queueAnswer(int answer);
        // An empty optional stands for a cancelled file dialog.
        static void queueFileName(std::optional<QString> path);
        // The function receives the dialog, already initialised and shown; it
        // fills controls and presses buttons. A dialog still open after it is
        // cancelled.
        static void queueDialog(std::function<void(QDialog &)> script);

        static const QList<ShownMessage> &messages();
        static QStringList messageTexts();
        static int fileDialogsShown();
        static QList<FileDialogKind> fileDialogKinds();
        static int dialogsRun();
        static std::optional<int> quitCode();
        // Answers, file names or dialog scripts queued but never used.
        static int unusedAnswers();
    };
};
