#pragma once

#include <QStringList>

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

    /// Events of one kind ("shell", "box", "help", "end", "file"), without the kind.
    QStringList of(const QString &kind) const;
};
