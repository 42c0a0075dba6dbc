#pragma once

#include <QString>

// How a run shows one of its buttons.
struct ButtonState
{
    QString text;
    bool enabled = true;

    bool operator==(const ButtonState &) const = default;
};
