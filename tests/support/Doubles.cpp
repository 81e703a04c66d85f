/*
 * Installs callbacks in the shared platformDoubles() that write each outside call into events and
 * return the scripted answer.
 */
#include "support/Doubles.h"

#include "platform/base/PlatformDoubles.h"

Doubles::Doubles()
{
    // The callbacks capture this and read the answers at call time, so a test may change them
    // between calls.
    platformDoubles().shellExecute = ([this](quintptr, const QString &op, const QString &file,
                                             const QString &params, const QString &dir, int show) {
        events << QStringLiteral("shell %1|%2|%3|%4|%5").arg(op, file, params, dir).arg(show);
        return shellResult;
    });
    platformDoubles().msgBox = ([this](const QString &text, int style, const QString &title) {
        events << QStringLiteral("box %1|%2|%3").arg(text).arg(style).arg(title);
        return messageBoxAnswer;
    });
    platformDoubles().endProgram = ([this] { events << QStringLiteral("end"); });
    platformDoubles().showHelp = ([this](const QString &file, int context, const QString &title) {
        events << QStringLiteral("help %1|%2|%3").arg(file).arg(context).arg(title);
    });
    platformDoubles().chooseFile = ([this](const QString &filter) {
        events << QStringLiteral("file ") + filter;
        return chosenFile;
    });
}

// Clears all the callbacks, fileFault included, since they would otherwise point to a destroyed
// object.
Doubles::~Doubles() { platformDoubles() = {}; }

void Doubles::failFileReplacement(std::function<int(FileReplacementStage)> fault)
{
    platformDoubles().fileFault = std::move(fault);
}

void Doubles::startRealHelpViewer() { platformDoubles().showHelp = {}; }

QStringList Doubles::of(const QString &kind) const
{
    QStringList found;
    // The blank after the kind keeps a longer word with the same beginning from matching. An event
    // without details, such as end, gives an empty string.
    for (const QString &event : events)
        if (event == kind || event.startsWith(kind + u' '))
            found << event.mid(kind.size() + 1);
    return found;
}
