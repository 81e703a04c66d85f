#include "ui/CommonDialog.h"

#include "ui/FileDialog.h"
#include "platform/HelpViewer.h"

bool CommonDialog::Action(int action)
{
    switch (action) {
    case kActionHelp:
        if (HelpCommand != kHelpContext)
            return false;
        ShowHelp(HelpFile, HelpContext, DialogTitle);
        return true;
    case kActionOpen: {
        // The dialog can only pick an existing file, which is all the flags ask for:
        // the read-only box does not exist here and files are not locked.
        const std::optional<QString> chosen = chooseExistingFile(Filter);
        if (!chosen)
            return !CancelError;
        Filename = *chosen;
        return true;
    }
    default:
        return false;
    }
}
