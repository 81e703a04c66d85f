#pragma once

#include <QStringList>

#include "platform/base/FileReplacementStage.h"

#include <functional>
#include <optional>

/// Stand-ins for everything outside the program, recording each call as a line of
/// text in events, in order. Scripted answers: message boxes answer messageBoxAnswer,
/// the shell returns shellResult, the file dialog returns chosenFile.
class Doubles final {
public:
    Doubles();
    ~Doubles();
    Doubles(const Doubles &) = delete;
    Doubles &operator=(const Doubles &) = delete;

    QStringList events;
    int messageBoxAnswer = 6;
    quint16 shellResult = 42;
    std::optional<QString> chosenFile;
    /// Makes file replacements fail after a stage: the errno to fail with there, 0 to
    /// go on (see PlatformDoubles::fileFault).
    void failFileReplacement(std::function<int(FileReplacementStage)> fault);
    /// Lets help requests start the real viewer, the rest staying doubled.
    void startRealHelpViewer();

    /// Events of one kind ("shell", "box", "help", "end", "file"), without the kind.
    QStringList of(const QString &kind) const;
};
