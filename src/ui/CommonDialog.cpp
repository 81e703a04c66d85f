/*
 * Carries out one action using properties set beforehand, with the asker's context or a default
 * one, and reports unknown actions as failed.
 */
#include "ui/CommonDialog.h"

#include "platform/launch/Launch.h"
#include "ui/FileDialog.h"

bool CommonDialog::Action(int action)
{
    const ProcessContext own;
    const ProcessContext &asker = mAsker ? *mAsker : own;
    switch (action) {
    case kActionHelp:
        if (HelpCommand != kHelpContext)
            return false;
        ShowHelp(HelpFile, HelpContext, DialogTitle, asker);
        return true;
    case kActionOpen: {
        const std::optional<QString> chosen = chooseExistingFile(Filter, asker);
        // A cancel leaves Filename untouched, whichever result is returned.
        if (!chosen)
            return !CancelError;
        Filename = *chosen;
        return true;
    }
    default:
        return false;
    }
}
