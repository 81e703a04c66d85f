#pragma once

#include <QByteArrayView>
#include <QString>

/// Settings files written by old programs may hold Windows-1252 text; anything that
/// is not valid UTF-8 is read as that code page so that no byte is lost.
QString decodeProfileText(QByteArrayView bytes);
