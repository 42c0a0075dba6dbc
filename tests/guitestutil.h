#pragma once

// Helpers for the window tests: filling dialogs the way a user does.

#include "testutil.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>

// Fills the headword dialog and presses OK.
inline std::function<void(QDialog &)> fillWordDialog(const QString &word, const QString &meanings)
{
    return [word, meanings](QDialog &d) {
        d.findChild<QLineEdit *>("editWord")->setText(word);
        d.findChild<QPlainTextEdit *>("editMeanings")->setPlainText(meanings);
        QTest::mouseClick(d.findChild<QPushButton *>("okButton"), Qt::LeftButton);
    };
}
