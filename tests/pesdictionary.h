#pragma once

#include <QByteArray>

// The smallest whole dictionary file: the headword "pes" with the meanings
// "dog" and "hound", byte for byte.
// clang-format off
inline const QByteArray kPes = QByteArray::fromHex("0A44696374696F6E617279" "01000000" "03706573" "02000000"
                                                   "03646F67" "05686F756E64");
// clang-format on
