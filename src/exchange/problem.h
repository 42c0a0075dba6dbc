#pragma once

#include <QString>

// What a reader found wrong, and where: the line from 1.
struct ImportProblem
{
    qsizetype line = 0;
    QString what;
};
