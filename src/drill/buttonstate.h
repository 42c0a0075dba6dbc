#pragma once

#include <QString>

namespace drill {

// How a run shows one of its buttons.
struct ButtonState
{
    QString text;
    bool enabled = true;

    bool operator==(const ButtonState &) const = default;
};

}  // namespace drill
