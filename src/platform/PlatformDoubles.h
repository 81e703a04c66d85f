#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

/// The one seam for tests: stand-ins for the calls that leave the program. Each one
/// that is set replaces the real call; the real ones run while they are empty.
struct PlatformDoubles {
    std::function<quint16(quintptr ownerWindow, const QString &operation, const QString &file,
                          const QString &parameters, const QString &directory, int showCommand)>
        shellExecute;
    std::function<int(const QString &text, int style, const QString &title)> msgBox;
    std::function<void()> endProgram;
    std::function<void(const QString &helpFile, int context, const QString &title)> showHelp;
    std::function<std::optional<QString>(const QString &oldFilter)> chooseFile;
};

/// The stand-ins in force; assign {} to restore every real call.
PlatformDoubles &platformDoubles();
