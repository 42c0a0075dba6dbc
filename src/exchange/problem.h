#pragma once

#include <QString>

namespace exchange {

// What a reader found wrong, and where: the line from 1.
struct Problem
{
    qsizetype line = 0;
    QString what;
};

}  // namespace exchange
