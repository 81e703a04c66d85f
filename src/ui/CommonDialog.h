#pragma once

#include <QString>

struct ProcessContext;

/// The common-dialog component: set its properties, then start an action.
/// Action 6 shows help (HelpCommand 1: the topic HelpContext of HelpFile);
/// action 1 shows the open-file dialog and puts the chosen file's full path in
/// Filename. With CancelError set, a cancelled dialog makes the action fail. The
/// open-file dialog always asks for an existing file, has no read-only box and locks
/// nothing, which is what the old flags asked for, so it takes none.
class CommonDialog final {
public:
    static constexpr int kActionOpen = 1;
    static constexpr int kActionHelp = 6;
    static constexpr int kHelpContext = 1;

    QString DialogTitle;
    int HelpCommand = 0;
    int HelpContext = 0;
    QString HelpFile;
    bool CancelError = false;
    QString Filter;
    QString Filename;

    /// Whose help viewer and files: the asker's, which must outlive the component's
    /// use. This process's own until set.
    void setAsker(const ProcessContext &asker) { mAsker = &asker; }

    /// Starts an action; false when it failed (a cancel counts only with CancelError).
    bool Action(int action);

private:
    const ProcessContext *mAsker = nullptr;
};
