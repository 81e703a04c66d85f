#pragma once

#include "platform/base/FileReplacementStage.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

/// The one seam for tests: stand-ins for the calls that leave the program, and a fault
/// to inject into a file replacement. Each one that is set replaces the real call;
/// the real ones run while they are empty. Tests use it through their Doubles helper.
struct PlatformDoubles {
    std::function<quint16(quintptr ownerWindow, const QString &operation, const QString &file,
                          const QString &parameters, const QString &directory, int showCommand)>
        shellExecute;
    std::function<int(const QString &text, int style, const QString &title)> msgBox;
    std::function<void()> endProgram;
    std::function<void(const QString &helpFile, int context, const QString &title)> showHelp;
    std::function<std::optional<QString>(const QString &oldFilter)> chooseFile;
    /// Called after each stage of a file replacement; a nonzero errno makes the save
    /// fail there.
    std::function<int(FileReplacementStage stage)> fileFault;
};

/// The stand-ins in force; assign {} to restore every real call.
PlatformDoubles &platformDoubles();
